/*
 * Scores motifs from remembered logarithms. rowFor picks the cache row for a motif's siteNum,
 * fillLogp sets the cells' logp from it, computing what the row lacks, and the sum of count * logp
 * goes to storeScoreWith with the row's own logarithm. The cache does not record the pseudocounts
 * or expBases its values came from, so one cache must be used with the same settings throughout.
 */
#include "logcache.h"

#include <cmath>

static int rowFor(LogCache &c, int n, const Input *in) {
  for (int r = 0; r < LogCache::kRows; r++)
    if (c.rowN[r] == n) return r;
  int r = c.nextRow;
  c.nextRow = (r + 1) % LogCache::kRows;
  c.rowN[r] = n;
  // Stamp 0 marks an entry never filled, so no row in use may carry it. After 4294967295 the
  // counter returns to 0 and would then repeat stamps that old entries still hold, so the entries
  // are wiped and numbering restarts at 1.
  if (++c.lastStamp == 0) {  // wrapped: forget every row
    for (int t = 0; t < LogCache::kRows; t++) {
      for (auto &base : c.entry[t])
        for (LogCache::Entry &e : base) e.stamp = 0;
      if (t != r) c.rowN[t] = -1;
    }
    c.lastStamp = 1;
  }
  c.stamp[r] = c.lastStamp;
  c.rowLog[r] = in->expBases == 0 ? log((double)n) : log(in->expBases);
  return r;
}

// logp of every cell of m from the row for its siteNum (> 0).
static void fillLogp(Motif *m, const Input *in, LogCache &cache, int r) {
  int n = m->siteNum;
  uint32_t stamp = cache.stamp[r];
  const double *pseudo = in->pseudo;
  double pseudoSum = in->pseudoSum;
  for (int i = 0; i < in->width; i++)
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
}

double motifInfoCached(Motif *m, const Input *in, LogCache &cache) {
  // An empty motif stops here, ahead of the logarithm of 0 and the division by siteNum that
  // scoring without expBases would meet; its logp values stay as they were.
  if (m->siteNum == 0) {
    m->score = 0;
    return 0;
  }
  int r = rowFor(cache, m->siteNum, in);
  fillLogp(m, in, cache, r);
  // As blkMtfScore: the sum in the same order.
  double l = 0;
  for (int i = 0; i < in->width; i++)
    for (int b = 0; b < 4; b++) l += m->cells[i][b].count * m->cells[i][b].logp;
  return storeScoreWith(m, in, l, cache.rowLog[r]);
}

void motifInfoCachedPair(Motif *a, LogCache &ca, Motif *b, LogCache &cb, const Input *in,
                         double *fa, double *fb) {
  if (a->siteNum == 0 || b->siteNum == 0) {
    *fa = motifInfoCached(a, in, ca);
    *fb = motifInfoCached(b, in, cb);
    return;
  }
  int ra = rowFor(ca, a->siteNum, in), rb = rowFor(cb, b->siteNum, in);
  fillLogp(a, in, ca, ra);
  fillLogp(b, in, cb, rb);
  // Two sums, each in blkMtfScore's order, side by side.
  double la = 0, lb = 0;
  for (int i = 0; i < in->width; i++)
    for (int c = 0; c < 4; c++) {
      la += a->cells[i][c].count * a->cells[i][c].logp;
      lb += b->cells[i][c].count * b->cells[i][c].logp;
    }
  *fa = storeScoreWith(a, in, la, ca.rowLog[ra]);
  *fb = storeScoreWith(b, in, lb, cb.rowLog[rb]);
}
