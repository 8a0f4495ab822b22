#include "bgstage.h"

#include <vector>

#include "dispatch.h"
#include "encoding.h"
#include "kernels.h"
#include "threads.h"

// The log-probability of each base of a strand after its context: the last
// min(p, order) codes before position p as a base-4 number, carried from one
// position to the next. An order outside 0..3 gives no terms.
static void baseTerms(const uint8_t *codes, int len, int order, const double *bglog,
                      std::vector<double> &term) {
  term.resize((size_t)len);
  int mask = (1 << (2 * order)) - 1;
  int context = 0;
  for (int p = 0; p < len; p++) {
    int m = p < order ? p : order;
    term[p] = bglog[markovCell(m, context, codes[p])];
    context = (4 * context + codes[p]) & mask;
  }
}

static void strandBgScores(const uint8_t *codes, int len, int w, int order, const double *bglog,
                           std::vector<double> &term, double *out) {
  int nWin = windowCount(len, w);
  if (order < 0 || order > 3) {
    for (int i = 0; i < nWin; i++) out[i] = 0.0;
    return;
  }
  baseTerms(codes, len, order, bglog, term);
  windowSums(term.data(), nWin, w, out);
}

// out[i] = ((0 + term[i]) + term[i + 1]) + ..., the order seqBgScore adds
// them in. Windows are done in blocks, column by column, so the independent
// sums proceed side by side (four at a time in the AVX2 build).
__attribute__((always_inline)) static inline void sumWindows(const double *term, int nWin, int w,
                                                             double *out) {
  const int block = 512;
  for (int from = 0; from < nWin; from += block) {
    int to = from + block < nWin ? from + block : nWin;
    for (int i = from; i < to; i++) out[i] = 0;
    for (int j = 0; j < w; j++) {
      const double *t = term + j;
      for (int i = from; i < to; i++) out[i] += t[i];
    }
  }
}

void windowSumsPortable(const double *term, int nWin, int w, double *out) {
  sumWindows(term, nWin, w, out);
}

__attribute__((target("avx2"))) void windowSumsAvx2(const double *term, int nWin, int w,
                                                    double *out) {
  sumWindows(term, nWin, w, out);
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
