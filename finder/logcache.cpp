#include "logcache.h"

#include <algorithm>
#include <cmath>

static int rowFor(LogCache &c, int n) {
  for (int r = 0; r < LogCache::kRows; r++)
    if (c.rowN[r] == n) return r;
  int r = c.nextRow;
  c.nextRow = (r + 1) % LogCache::kRows;
  c.rowN[r] = n;
  size_t size = 4 * ((size_t)n + 1);
  if (c.value[r].size() < size) {
    c.value[r].resize(size);
    c.mark[r].resize(size, 0);
  }
  if (++c.lastStamp == 0) {  // wrapped: forget every row
    for (int t = 0; t < LogCache::kRows; t++) {
      std::fill(c.mark[t].begin(), c.mark[t].end(), 0);
      if (t != r) c.rowN[t] = -1;
    }
    c.lastStamp = 1;
  }
  c.stamp[r] = c.lastStamp;
  return r;
}

double motifInfoCached(Motif *m, const Input *in, LogCache &cache) {
  int n = m->siteNum;
  int w = in->width;
  if (n == 0) {
    m->score = 0;
    return 0;
  }
  if (n > LogCache::kMaxN) return motifInfo(m, in);
  int r = rowFor(cache, n);
  double *value = cache.value[r].data();
  uint32_t *mark = cache.mark[r].data();
  uint32_t stamp = cache.stamp[r];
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
      if (mark[k] != stamp) {
        value[k] = log((count + pseudo[b]) / (n + pseudoSum));
        mark[k] = stamp;
      }
      m->cells[i][b].logp = value[k];
    }
  double l = 0;
  for (int i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) l += m->cells[i][b].count * m->cells[i][b].logp;
  return storeScore(m, in, l);
}
