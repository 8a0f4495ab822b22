#include "scanstage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dispatch.h"
#include "encoding.h"
#include "logcache.h"
#include "packedwords.h"
#include "progress.h"
#include "refinestage.h"
#include "scan.h"
#include "scanfilter.h"
#include "threads.h"

namespace {

// Sums of the motif's logp over groups of four columns, one entry per
// word of four bases, so a window's log-likelihood is estimated with
// (width + 3) / 4 lookups instead of width additions.
static constexpr int kGroups = (kMaxWidth + 3) / 4;  // word groups of the widest motif

struct GroupTables {
  int groups;
  double table[kGroups][256];
  double slack;  // a bound far above the estimate's rounding error
  QuantTables quant;  // the coarser first test
};

// With quant, the 32-window tables first; the finer ones only when those
// cannot be used (quant.ok false).
static void buildTables(const Motif *m, const Input *in, double bgBound, bool quant,
                        GroupTables &gt) {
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
  // Both the exact sum and the estimate are within width * 2^-52 * absSum of
  // the true sum; the subtraction of the background adds a rounding of its
  // own. Not a number or an infinity leaves every window to the exact test.
  gt.slack = 1e-9 * (absSum + bgBound + std::fabs(in->scanCut) + 1);
  if (!std::isfinite(gt.slack)) gt.slack = INFINITY;
  gt.quant.ok = false;
  if (quant) buildQuantTables(m->cells, w, gt.slack, gt.quant);
  if (gt.quant.ok) return;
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
    for (int hi = 0; hi < 16; hi++)
      for (int lo = 0; lo < 16; lo++) gt.table[g][16 * hi + lo] = pair[0][lo] + pair[1][hi];
  }
}

template <int G>
static inline double estimate(const GroupTables &gt, uint64_t word) {
  double s = gt.table[0][word & 255];
  for (int g = 1; g < G; g++) s += gt.table[g][(word >> (8 * g)) & 255];
  return s;
}

// Where a sequence's scan stands: window k, strand s (0 forward, 1 reverse
// complement), and the packed forward and reverse windows at k.
struct ScanPos {
  int k;
  int s;
  uint64_t fw;
  uint64_t rw;
};

static inline void stepWindow(const Seq *q, int w, ScanPos &p) {
  if (p.s == 0) {
    p.s = 1;
    return;
  }
  p.s = 0;
  p.k++;
  if (p.k < windowCount(q->len, w)) {
    uint64_t top = 2 * (uint64_t)(w - 1);
    p.fw = p.fw >> 2 | (uint64_t)q->fwd[p.k + w - 1] << top;
    p.rw = p.rw >> 2 | (uint64_t)q->rev[p.k + w - 1] << top;
  }
}

// Moves p to the first window from p on whose estimate does not fall below
// lim: true, or false when the sequence has no such window left. Both
// strands of a start are estimated together, with one rarely taken branch.
template <int G>
static bool skipRejected(const GroupTables &gt, const Seq *q, int w, double lim, ScanPos &p) {
  int nWin = windowCount(q->len, w);
  const double *fbg = q->fwdBg;
  const double *rbg = q->revBg;
  if (p.s == 1) {
    if (!(estimate<G>(gt, p.rw) - rbg[p.k] < lim)) return true;
    stepWindow(q, w, p);
  }
  uint64_t top = 2 * (uint64_t)(w - 1);
  int k = p.k;
  uint64_t fw = p.fw, rw = p.rw;
  while (k < nWin) {
    bool fwdPass = !(estimate<G>(gt, fw) - fbg[k] < lim);
    bool revPass = !(estimate<G>(gt, rw) - rbg[k] < lim);
    if (__builtin_expect(fwdPass | revPass, 0)) {
      p.k = k;
      p.s = fwdPass ? 0 : 1;
      p.fw = fw;
      p.rw = rw;
      return true;
    }
    k++;
    if (k < nWin) {
      fw = fw >> 2 | (uint64_t)q->fwd[k + w - 1] << top;
      rw = rw >> 2 | (uint64_t)q->rev[k + w - 1] << top;
    }
  }
  p.k = k;
  p.s = 0;
  return false;
}

// As skipRejected, with the 32-window test first over every full block of
// windows; the windows it lets through go straight to the exact test.
// The 32-window test over the full blocks of 32 windows from p on, both
// strands: moves p to the first window it lets through and returns true,
// or returns false when none is left. A reverse-complement window at p is
// let through: the caller's exact test decides it. The last windows of a
// sequence, fewer than 32, are tested from padded copies of their codes
// and limits.
static bool skipQuantized(const GroupTables &gt, const Seq *q, int w, ScanPos &p,
                          const int8_t *fLim, const int8_t *rLim) {
  int nWin = windowCount(q->len, w);
  if (p.s == 1) return true;
  int k = p.k;
  for (; k < nWin; k += 32) {
    uint32_t f, r;
    if (k + 32 <= nWin) {
      f = quantMayPass(gt.quant, q->fwd + k, fLim + k);
      r = quantMayPass(gt.quant, q->rev + k, rLim + k);
    } else {
      // Padding limits of 127 let nothing through: the sums are at most 0.
      int n = nWin - k;
      uint8_t fc[64] = {}, rc[64] = {};
      int8_t fl[32], rl[32];
      memcpy(fc, q->fwd + k, (size_t)(n + w - 1));
      memcpy(rc, q->rev + k, (size_t)(n + w - 1));
      for (int i = 0; i < 32; i++) {
        fl[i] = i < n ? fLim[k + i] : 127;
        rl[i] = i < n ? rLim[k + i] : 127;
      }
      uint32_t mask = (1u << n) - 1;
      f = quantMayPass(gt.quant, fc, fl) & mask;
      r = quantMayPass(gt.quant, rc, rl) & mask;
    }
    uint32_t any = f | r;
    if (any) {
      int i = __builtin_ctz(any);
      k += i;
      p.s = (f >> i & 1) ? 0 : 1;
      break;
    }
  }
  if (k >= nWin) return false;
  if (k != p.k) {
    p.k = k;
    p.fw = packWindow(q->fwd + k, w);
    p.rw = packWindow(q->rev + k, w);
  }
  return true;
}

typedef bool (*SkipFn)(const GroupTables &, const Seq *, int, double, ScanPos &);

static SkipFn skipFor(int groups) {
  static_assert(kGroups == 7, "one entry per number of groups below");
  static const SkipFn fns[kGroups + 1] = {nullptr,           skipRejected<1>, skipRejected<2>,
                                skipRejected<3>,   skipRejected<4>, skipRejected<5>,
                                skipRejected<6>,   skipRejected<7>};
  return fns[groups];
}

// The largest absolute background log-likelihood a window can have: width
// times the largest cell of the blocks in use (not a number stays so).
static double backgroundBound(const double *bglog, const Input *in) {
  static const int blockEnd[4] = {kBlockStart[1], kBlockStart[2], kBlockStart[3], kMarkovCells};
  if (in->bgOrder < 0 || in->bgOrder > 3) return 0;
  double big = 0;
  for (int c = 0; c < blockEnd[in->bgOrder]; c++) {
    double a = std::fabs(bglog[c]);
    if (!(a <= big)) big = a;
  }
  return in->width * big;
}

// One candidate's scan as it stands between sequences. `fresh` tells
// whether logp, score, the counts and bgSum are those of the motif's last
// evaluation: an evaluation at the start of a sequence would then reproduce
// them bit for bit, so it is skipped, and so is rebuilding the tables.
// Windows that pass the cut-off tend to come in runs (a good motif's
// sites): after each evaluation the next few windows take the exact test,
// and the tables are rebuilt only when the run is over.
// After a change the 32-window tables are rebuilt sooner: they are cheap.
static const int kExactQuant = 4;

struct CandidateScan {
  Motif *m;
  GroupTables gt;
  bool fresh = false;
  bool built = false;
  int exactLeft = 0;
};

// The windows' limits for the 32-window test, both strands of a block of
// sequences; null pointers where the test is not used.
struct BlockLimits {
  std::vector<int8_t> data;
  std::vector<size_t> at;  // offset of each sequence's forward limits; reverse ones follow
};

static void scanSequence(CandidateScan &c, LogCache &cache, Seq *q, const Input *in,
                         double bgBound, const int8_t *fLim, const int8_t *rLim) {
  const int kExactAfterChange = fLim ? kExactQuant : 32;
  int w = in->width;
  Motif *m = c.m;
  SkipFn skip = skipFor((w + 3) / 4);
  double best;
  if (c.fresh) {
    best = m->score;
  } else {
    best = motifInfoCached(m, in, cache);
    c.fresh = true;
    c.built = false;
    c.exactLeft = kExactAfterChange;
  }
  int nWin = windowCount(q->len, w);
  if (nWin == 0) return;
  ScanPos p{0, 0, packWindow(q->fwd, w), packWindow(q->rev, w)};
  while (p.k < nWin) {
    if (!c.built && c.exactLeft == 0) {
      buildTables(m, in, bgBound, fLim != nullptr, c.gt);
      c.built = true;
    }
    if (c.built) {
      double lim = in->scanCut - c.gt.slack;
      bool more = c.gt.quant.ok ? skipQuantized(c.gt, q, w, p, fLim, rLim)
                                : skip(c.gt, q, w, lim, p);
      if (!more) break;
    } else {
      c.exactLeft--;
    }
    int k = p.k;
    int r = p.s == 0 ? tryWindow(m, in, q, k + 1, q->fwd + k, q->fwdBg[k], &best, &cache)
                     : tryWindow(m, in, q, -(k + 1), q->rev + k, q->revBg[k], &best, &cache);
    if (r != 0) {
      c.built = false;
      c.exactLeft = kExactAfterChange;
      c.fresh = r == 1;
    }
    stepWindow(q, w, p);
  }
}

// A group of candidates over the scanned sequences, block by block: each
// block's data stays in the cache while every candidate of the group scans
// it, and its limits are computed once. Each candidate still sees the
// sequences in list order.
static void scanGroup(const std::vector<Motif *> &group, const std::vector<Seq *> &scanned,
                      const Input *in, double bgBound) {
  const size_t kBlock = 32;
  int w = in->width;
  bool quant = quantFilterAvailable();
  std::vector<CandidateScan> cands(group.size());
  LogCache cache;  // one for the group: its values do not depend on the motif
  for (size_t i = 0; i < group.size(); i++) cands[i].m = group[i];
  BlockLimits lim;
  for (size_t from = 0; from < scanned.size(); from += kBlock) {
    size_t to = from + kBlock < scanned.size() ? from + kBlock : scanned.size();
    if (quant) {
      lim.data.clear();
      lim.at.clear();
      for (size_t t = from; t < to; t++) {
        Seq *q = scanned[t];
        int nWin = windowCount(q->len, w);
        lim.at.push_back(lim.data.size());
        lim.data.resize(lim.data.size() + 2 * (size_t)nWin);
        int8_t *f = lim.data.data() + lim.at.back();
        quantLimits(q->fwdBg, nWin, in->scanCut, w, f);
        quantLimits(q->revBg, nWin, in->scanCut, w, f + nWin);
      }
    }
    for (CandidateScan &c : cands)
      for (size_t t = from; t < to; t++) {
        Seq *q = scanned[t];
        const int8_t *f = quant ? lim.data.data() + lim.at[t - from] : nullptr;
        const int8_t *r = quant ? f + windowCount(q->len, w) : nullptr;
        scanSequence(c, cache, q, in, bgBound, f, r);
      }
  }
}

}  // namespace

void scanAndRefineFast(Seq *seqs, const Input *in, const double *bglog, Motif **motifs,
                       int passes, int threads) {
  std::vector<Seq *> scanned;
  Seq *q = seqs;
  for (int p = 0; p < in->topSeq; p++) q = q->next;
  for (int p = in->topSeq; p < in->confirmSeq; p++, q = q->next) scanned.push_back(q);
  // As many groups as threads, the candidates to scan dealt out in turn;
  // the candidates only refined come after, one a task. Unseeded slots are
  // left alone.
  std::vector<Motif *> scan, refineOnly;
  for (int i = 0; i < in->mtfCand; i++) {
    Motif *m = motifs[i];
    if (!m->seeded) continue;
    (!scanned.empty() && m->score != 0 ? scan : refineOnly).push_back(m);
  }
  int nGroups = threads < (int)scan.size() ? threads : (int)scan.size();
  std::vector<std::vector<Motif *>> tasks((size_t)nGroups);
  for (size_t i = 0; i < scan.size(); i++) tasks[i % (size_t)nGroups].push_back(scan[i]);
  for (Motif *m : refineOnly) tasks.push_back({m});
  double bgBound = backgroundBound(bglog, in);
  Progress progress;
  startProgress(progress, "Scanning", (uint64_t)tasks.size(), !in->quiet && in->local);
  parallelFor(
      (int)tasks.size(), threads,
      [&](int t) {
        if (t < nGroups) scanGroup(tasks[(size_t)t], scanned, in, bgBound);
        const std::vector<Motif *> &group = tasks[(size_t)t];
        for (size_t i = 0; i < group.size(); i += 2)
          refinePair(in, group[i], i + 1 < group.size() ? group[i + 1] : nullptr, passes);
      },
      &progress);
  endProgress(progress);
}
