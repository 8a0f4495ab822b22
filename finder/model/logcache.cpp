/*
 * Evaluates one motif, or two side by side, with logarithms kept per site number. The order
 * matters: rowFor finds or takes over a row, fillLogp writes logp from it, and siteLikelihoods
 * then reads those logp values. Missing values come from cellLogp and scoreFactorLog, which the
 * uncached evaluation also calls, so both give equal scores.
 */
#include "logcache.h"


static int rowFor(LogCache &c, int n, const Input *in) {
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
  c.rowLog[r] = scoreFactorLog(in, n);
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
      // With 256 slots, counts 3 and 259 both land in slot 3, so a matching stamp is not enough:
      // the stored count must match too, or the value is computed again and replaces the other.
      LogCache::Entry &e = cache.entry[r][b][(unsigned)count % LogCache::kSlots];
      if (e.stamp != stamp || e.count != count) {
        e.value = cellLogp(count, pseudo[b], n, pseudoSum);
        e.count = count;
        e.stamp = stamp;
      }
      m->cells[i][b].logp = e.value;
    }
}

double motifInfoCached(Motif *m, const Input *in, LogCache &cache) {
  if (m->siteNum == 0) {
    m->score = 0;
    return 0;
  }
  int r = rowFor(cache, m->siteNum, in);
  fillLogp(m, in, cache, r);
  double l;
  siteLikelihoods<1>(&m->cells, in->width, &l);
  return storeScoreWith(m, in, l, cache.rowLog[r]);
}

void motifInfoCachedPair(Motif *a, LogCache &ca, Motif *b, LogCache &cb, const Input *in,
                         double *fa, double *fb) {
  if (a->siteNum == 0 || b->siteNum == 0) {
    *fa = motifInfoCached(a, in, ca);
    *fb = motifInfoCached(b, in, cb);
    return;
  }
  // Both rows are chosen before either is used, so ca and cb must be different caches: in a shared
  // one, a miss for b could take over the row just found for a.
  int ra = rowFor(ca, a->siteNum, in), rb = rowFor(cb, b->siteNum, in);
  fillLogp(a, in, ca, ra);
  fillLogp(b, in, cb, rb);
  Column *cells[2] = {a->cells, b->cells};
  double l[2];
  siteLikelihoods<2>(cells, in->width, l);
  *fa = storeScoreWith(a, in, l[0], ca.rowLog[ra]);
  *fb = storeScoreWith(b, in, l[1], cb.rowLog[rb]);
}
