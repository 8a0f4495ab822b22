#include "logcache.h"

#include <cmath>

static int rowFor(LogCache &c, int n) {
  for (int r = 0; r < LogCache::kRows; r++)
    if (c.rowN[r] == n) return r;
  int r = c.nextRow;
  c.nextRow = (r + 1) % LogCache::kRows;
  c.rowN[r] = n;
  if (++c.lastStamp == 0) {  // wrapped: forget every row
    for (int t = 0; t < LogCache::kRows; t++) {
      for (auto &base : c.entry[t])
        for (LogCache::Entry &e : base) e.stamp = 0;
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
  int r = rowFor(cache, n);
  uint32_t stamp = cache.stamp[r];
  const double *pseudo = in->pseudo;
  double pseudoSum = in->pseudoSum;
  // As blkMtfScore: logp of every cell, then the sum in the same order.
  for (int i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) {
      int count = m->cells[i][b].count;
      LogCache::Entry &e = cache.entry[r][b][(unsigned)count % LogCache::kSlots];
      if (e.stamp != stamp || e.count != count) {
        e.value = log((count + pseudo[b]) / (n + pseudoSum));
        e.count = count;
        e.stamp = stamp;
      }
      m->cells[i][b].logp = e.value;
    }
  double l = 0;
  for (int i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) l += m->cells[i][b].count * m->cells[i][b].logp;
  return storeScore(m, in, l);
}
