#include "logcache.h"

#include <cmath>

static int rowFor(LogCache &c, int n) {
  for (int r = 0; r < LogCache::kRows; r++)
    if (c.rowN[r] == n) return r;
  int r = c.nextRow;
  c.nextRow = (r + 1) % LogCache::kRows;
  c.rowN[r] = n;
  c.value[r].resize(4 * ((size_t)n + 1));
  c.known[r].assign(4 * ((size_t)n + 1), 0);
  return r;
}

double motifInfoCached(Motif *m, const Input *in, LogCache &cache) {
  int n = m->siteNum;
  int w = in->width;
  if (n == 0) {
    m->score = 0;
    return 0;
  }
  int r = rowFor(cache, n);
  double *value = cache.value[r].data();
  uint8_t *known = cache.known[r].data();
  const double *pseudo = in->pseudo;
  double pseudoSum = in->pseudoSum;
  // As blkMtfScore: logp of every cell, then the sum in the same order.
  for (int i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) {
      int count = m->cells[i][b].count;
      if (count < 0 || count > n) {  // not reached by a motif's own counts
        m->cells[i][b].logp = log((count + pseudo[b]) / (n + pseudoSum));
        continue;
      }
      size_t k = 4 * (size_t)count + (size_t)b;
      if (!known[k]) {
        value[k] = log((count + pseudo[b]) / (n + pseudoSum));
        known[k] = 1;
      }
      m->cells[i][b].logp = value[k];
    }
  double l = 0;
  for (int i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) l += m->cells[i][b].count * m->cells[i][b].logp;
  double d = l - m->bgSum;
  if (in->expBases == 0)
    m->score = log((double)n) * d / n / w;
  else
    m->score = (d - log(in->expBases) * n) / w;
  return m->score;
}
