#include "scanfast.h"

#include "progress.h"

#include <cmath>
#include <vector>

#include "logcache.h"
#include "packed.h"
#include "scan.h"
#include "threads.h"

// Sums of the motif's logp over groups of four columns, one entry per
// word of four bases, so a window's log-likelihood is estimated with
// (width + 3) / 4 lookups instead of width additions.
struct GroupTables {
  int groups;
  double table[7][256];
  double slack;  // a bound far above the estimate's rounding error
};

static void buildTables(const Motif *m, const Input *in, double bgBound, GroupTables &gt) {
  int w = in->width;
  gt.groups = (w + 3) / 4;
  double absSum = 0;
  for (int i = 0; i < w; i++) {
    double big = 0;
    for (int b = 0; b < 4; b++) {
      double a = std::fabs(m->cells[i][b].logp);
      if (!(a <= big)) big = a;  // not a number stays so
    }
    absSum += big;
  }
  for (int g = 0; g < gt.groups; g++) {
    int c0 = 4 * g;
    int nc = w - c0 < 4 ? w - c0 : 4;
    double pair[2][16] = {};
    for (int h = 0; h < 2; h++)
      for (int e = 0; e < 16; e++) {
        double s = 0;
        for (int j = 2 * h; j < 2 * h + 2 && j < nc; j++) s += m->cells[c0 + j][(e >> (2 * (j - 2 * h))) & 3].logp;
        pair[h][e] = s;
      }
    for (int e = 0; e < 256; e++) gt.table[g][e] = pair[0][e & 15] + pair[1][e >> 4];
  }
  // Both the exact sum and the estimate are within width * 2^-52 * absSum of
  // the true sum; the subtraction of the background adds a rounding of its
  // own. Not a number or an infinity leaves every window to the exact test.
  gt.slack = 1e-9 * (absSum + bgBound + std::fabs(in->scanCut) + 1);
  if (!std::isfinite(gt.slack)) gt.slack = INFINITY;
}

static inline double estimate(const GroupTables &gt, uint64_t word) {
  double s = gt.table[0][word & 255];
  for (int g = 1; g < gt.groups; g++) s += gt.table[g][(word >> (8 * g)) & 255];
  return s;
}

// The largest absolute background log-likelihood a window can have: width
// times the largest cell of the blocks in use (not a number stays so).
static double backgroundBound(const double *bglog, const Input *in) {
  static const int blockEnd[4] = {4, 20, 84, 340};
  if (in->bgOrder < 0 || in->bgOrder > 3) return 0;
  double big = 0;
  for (int c = 0; c < blockEnd[in->bgOrder]; c++) {
    double a = std::fabs(bglog[c]);
    if (!(a <= big)) big = a;
  }
  return in->width * big;
}

// One candidate over the scanned sequences. `fresh` tells whether logp,
// score, the counts and bgSum are those of the motif's last evaluation: an
// evaluation at the start of a sequence would then reproduce them bit for
// bit, so it is skipped, and so is rebuilding the tables. Windows that pass
// the cut-off tend to come in runs (a good motif's sites): after each
// evaluation the next few windows take the exact test, and the tables are
// rebuilt only when the run is over.
static void scanMotif(Motif *m, const std::vector<Seq *> &scanned, const Input *in, double bgBound) {
  const int kExactAfterChange = 32;
  int w = in->width;
  uint64_t top = 2 * (uint64_t)(w - 1);
  GroupTables gt;
  LogCache cache;
  bool fresh = false;
  bool built = false;
  int exactLeft = 0;
  auto test = [&](Seq *q, int pos, const uint8_t *codes, double bg, uint64_t word,
                  double *best) {
    if (!built) {
      if (exactLeft > 0) {
        exactLeft--;
      } else {
        buildTables(m, in, bgBound, gt);
        built = true;
      }
    }
    if (built && estimate(gt, word) - bg < in->scanCut - gt.slack) return;
    int r = tryWindow(m, in, q, pos, codes, bg, best, &cache);
    if (r != 0) {
      built = false;
      exactLeft = kExactAfterChange;
      fresh = r == 1;
    }
  };
  for (Seq *q : scanned) {
    double best;
    if (fresh) {
      best = m->score;
    } else {
      best = motifInfoCached(m, in, cache);
      fresh = true;
      built = false;
      exactLeft = kExactAfterChange;
    }
    int nWin = windowCount(q->len, w);
    if (nWin == 0) continue;
    uint64_t fw = packWindow(q->fwd, w);
    uint64_t rw = packWindow(q->rev, w);
    for (int k = 0; k < nWin; k++) {
      if (k > 0) {
        fw = fw >> 2 | (uint64_t)q->fwd[k + w - 1] << top;
        rw = rw >> 2 | (uint64_t)q->rev[k + w - 1] << top;
      }
      test(q, k + 1, q->fwd + k, q->fwdBg[k], fw, &best);
      test(q, -(k + 1), q->rev + k, q->revBg[k], rw, &best);
    }
  }
}

void scanningFast(Seq *seqs, const Input *in, const double *bglog, Motif **motifs, int threads) {
  std::vector<Seq *> scanned;
  Seq *q = seqs;
  for (int p = 0; p < in->topSeq; p++) q = q->next;
  for (int p = in->topSeq; p < in->confirmSeq; p++, q = q->next) scanned.push_back(q);
  double bgBound = backgroundBound(bglog, in);
  Progress progress;
  startProgress(progress, "Scanning", (uint64_t)in->mtfCand, !in->quiet && in->local);
  parallelFor(
      in->mtfCand, threads,
      [&](int i) {
        Motif *m = motifs[i];
        if (!m->seeded || m->score == 0 || scanned.empty()) return;
        scanMotif(m, scanned, in, bgBound);
      },
      &progress);
  endProgress(progress);
}

void refineFast(const Input *in, Motif **motifs, int passes, int threads) {
  parallelFor(in->mtfCand, threads, [&](int i) {
    LogCache cache;
    for (int p = 0; p < passes; p++) refineMotif(in, motifs[i], &cache);
  });
}
