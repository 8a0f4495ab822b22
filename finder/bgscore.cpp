#include "bgscore.h"

#include <vector>

#include "encoding.h"
#include "threads.h"

double seqBgScore(const uint8_t *codes, int start, int w, int order, const double *bglog) {
  if (order < 0 || order > 3) return 0.0;
  double score = 0;
  for (int j = 0; j < w; j++) {
    int m = start + j < order ? start + j : order;
    // Cell of codes[j] after its m-base context: the context read as a
    // base-4 number, farthest base most significant.
    int cell = 0;
    for (int t = m; t >= 1; t--) cell = 4 * cell + codes[j - t];
    cell = kBlockStart[m] + 4 * cell + codes[j];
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

// Window sums of one strand: out[i] = ((0 + term[i]) + term[i + 1]) + ...,
// the order seqBgScore adds them in. Windows are done in blocks, column by
// column, so the independent sums proceed side by side (four at a time
// with AVX2, where the processor has it).
__attribute__((target_clones("avx2", "default"))) static void strandBgScores(const uint8_t *codes, int len, int w, int order, const double *bglog,
                           std::vector<double> &term, double *out) {
  int nWin = windowCount(len, w);
  if (order < 0 || order > 3) {
    for (int i = 0; i < nWin; i++) out[i] = 0.0;
    return;
  }
  term.resize((size_t)len);
  // The context of position p, its last min(p, order) codes as a base-4
  // number, carried from one position to the next.
  int mask = (1 << (2 * order)) - 1;
  int context = 0;
  for (int p = 0; p < len; p++) {
    int m = p < order ? p : order;
    term[p] = bglog[kBlockStart[m] + 4 * context + codes[p]];
    context = (4 * context + codes[p]) & mask;
  }
  const int block = 512;
  for (int from = 0; from < nWin; from += block) {
    int to = from + block < nWin ? from + block : nWin;
    for (int i = from; i < to; i++) out[i] = 0;
    for (int j = 0; j < w; j++) {
      const double *t = term.data() + j;
      for (int i = from; i < to; i++) out[i] += t[i];
    }
  }
}

void wholeBgScoreFast(Seq *seqs, const double *bglog, const Input *in, int threads) {
  std::vector<Seq *> list;
  for (Seq *s = seqs; s; s = s->next) list.push_back(s);
  const int chunk = 64;
  int n = (int)list.size();
  parallelFor((n + chunk - 1) / chunk, threads, [&](int c) {
    std::vector<double> term;
    int end = (c + 1) * chunk < n ? (c + 1) * chunk : n;
    for (int i = c * chunk; i < end; i++) {
      Seq *s = list[i];
      strandBgScores(s->fwd, s->len, in->width, in->bgOrder, bglog, term, s->fwdBg);
      strandBgScores(s->rev, s->len, in->width, in->bgOrder, bglog, term, s->revBg);
    }
  });
}
