#include "bgscore.h"

#include "encoding.h"

double seqBgScore(const uint8_t *codes, int start, int w, int order, const double *bglog) {
  if (order < 0 || order > 3) return 0.0;
  double score = 0;
  for (int j = 0; j < w; j++) {
    int m = start + j < order ? start + j : order;
    // Cell of codes[j] after its m-base context: the context read as a
    // base-4 number, farthest base most significant.
    int cell = 0;
    for (int t = m; t >= 1; t--) cell = 4 * cell + codes[j - t];
    cell = markovCell(m, cell, codes[j]);
    score += bglog[cell];
  }
  return score;
}

void wholeBgScore(Seq *seqs, const double *bglog, const Input *in) {
  int w = in->width;
  for (Seq *s = seqs; s; s = s->next) {
    int nWin = windowCount(s->len, w);
    for (int i = 0; i < nWin; i++) {
      s->fwdBg[i] = seqBgScore(s->fwd + i, i, w, in->bgOrder, bglog);
      s->revBg[i] = seqBgScore(s->rev + i, i, w, in->bgOrder, bglog);
    }
  }
}
