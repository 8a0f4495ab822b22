#include "tunedcounts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "fisher.h"
#include "hitscan.h"
#include "threads.h"

const int64_t kPieceSeqs = 128;

namespace {
// The chunk codes of a piece of sequences, laid end to end.
struct PieceCodes {
  std::vector<uint16_t> codes;
  std::vector<size_t> at;  // where each sequence's codes start
};
}  // namespace

// Every piece of kPieceSeqs sequences of `seqs` on the threads, their chunk
// codes made once and handed to each(first, end, codes): sequences first
// to end - 1. Each candidate then scans the whole piece in turn, its tables
// staying in the cache.
static void eachPiece(const CodeSeqs &seqs, int k, int threads,
                      const std::function<void(size_t, size_t, const PieceCodes &)> &each) {
  int64_t n = (int64_t)seqs.codes.size();
  parallelFor((int)((n + kPieceSeqs - 1) / kPieceSeqs), threads, [&](int piece) {
    size_t first = (size_t)(piece * kPieceSeqs), end = std::min((size_t)n, first + (size_t)kPieceSeqs);
    PieceCodes pc;
    size_t total = 0;
    for (size_t q = first; q < end; q++) {
      pc.at.push_back(total);
      total += (size_t)seqs.lens[q];
    }
    pc.codes.resize(total);
    for (size_t q = first; q < end; q++) chunkCodes(seqs.codes[q], seqs.lens[q], k, pc.codes.data() + pc.at[q - first]);
    each(first, end, pc);
  });
}

// best[c * n + q]: the best window of sequence q with candidate c.
static std::vector<double> bestScores(const std::vector<WindowScorer> &sc, const CodeSeqs &seqs, int threads) {
  size_t n = seqs.codes.size(), nc = sc.size();
  std::vector<double> best(nc * n);
  if (nc == 0) return best;
  eachPiece(seqs, sc[0].k, threads, [&](size_t first, size_t end, const PieceCodes &pc) {
    for (size_t c = 0; c < nc; c++)
      for (size_t q = first; q < end; q++)
        best[c * n + q] = bestWindowScore(sc[c], pc.codes.data() + pc.at[q - first], seqs.lens[q]);
  });
  return best;
}

// How many sequences of each candidate reach its threshold (integer sums
// of the pieces: the order they come in does not matter).
static std::vector<int64_t> hitsAt(const std::vector<WindowScorer> &sc, const std::vector<TunedCount> &t,
                                   const CodeSeqs &seqs, int threads) {
  size_t nc = sc.size();
  std::vector<int64_t> hits(nc, 0);
  if (nc == 0) return hits;
  std::vector<std::vector<int64_t>> perPiece((seqs.codes.size() + kPieceSeqs - 1) / kPieceSeqs,
                                             std::vector<int64_t>(nc, 0));
  eachPiece(seqs, sc[0].k, threads, [&](size_t first, size_t end, const PieceCodes &pc) {
    std::vector<int64_t> &mine = perPiece[first / (size_t)kPieceSeqs];
    for (size_t c = 0; c < nc; c++) {
      if (std::isnan(t[c].threshold)) continue;
      for (size_t q = first; q < end; q++)
        if (hasSiteAtLeast(sc[c], pc.codes.data() + pc.at[q - first], seqs.lens[q], t[c].threshold)) mine[c]++;
    }
  });
  for (const std::vector<int64_t> &p : perPiece)
    for (size_t c = 0; c < nc; c++) hits[c] += p[c];
  return hits;
}

// The threshold of one candidate from its training best scores (pos
// sorted here, highest first; the m control scores at ctl). Each control
// is counted at the first threshold it reaches, and so at every lower one:
// no sort of the controls.
static TunedCount tune(std::vector<double> pos, const double *ctl, int64_t m, const std::vector<double> &lf) {
  std::sort(pos.begin(), pos.end(), std::greater<double>());
  int64_t n = (int64_t)pos.size();
  std::vector<int64_t> firstReached((size_t)n + 1, 0);
  for (int64_t q = 0; q < m; q++)
    firstReached[(size_t)(std::lower_bound(pos.begin(), pos.end(), ctl[q], std::greater<double>()) - pos.begin())]++;
  int64_t least = (int64_t)ceil(kLeastHitShare * (double)n);
  if (least < 1) least = 1;
  TunedCount best{NAN, 0, 0, 0, -1, -1, 0};
  int64_t c = 0;
  for (int64_t j = 0; j < n; j++) {
    double t = pos[(size_t)j];
    if (t == -INFINITY) break;
    c += firstReached[(size_t)j];
    if (j + 1 < n && pos[(size_t)j + 1] == t) continue;  // the last of equal scores
    int64_t a = j + 1;
    if (a < least) continue;
    // Most thresholds cannot beat the best so far even by their first term.
    if (!std::isnan(best.threshold) && log10FisherFloor(lf, a, n, c, m) >= best.trainLog10p) continue;
    double p = log10FisherUpper(a, n, c, m);
    if (std::isnan(best.threshold) || p < best.trainLog10p)
      best = {t, a, c, p, -1, -1, p};
  }
  return best;
}

std::vector<TunedCount> tunedCounts(const std::vector<ColumnProbs> &cands, const std::array<double, 4> &bg,
                                    const CountPart &train, const CountPart *held, int threads) {
  size_t nc = cands.size();
  std::vector<WindowScorer> sc(nc);
  parallelFor((int)nc, threads, [&](int c) { sc[(size_t)c] = makeScorer(cands[(size_t)c], bg); });
  size_t n = train.positives.codes.size(), m = train.controls.codes.size();
  std::vector<double> pos = bestScores(sc, train.positives, threads);
  std::vector<double> ctl = bestScores(sc, train.controls, threads);
  std::vector<TunedCount> out(nc);
  std::vector<double> lf = logFactorials((int64_t)(n + m));
  parallelFor((int)nc, threads, [&](int c) {
    size_t k = (size_t)c;
    out[k] = tune(std::vector<double>(pos.begin() + (ptrdiff_t)(k * n), pos.begin() + (ptrdiff_t)((k + 1) * n)),
                  ctl.data() + k * m, (int64_t)m, lf);
  });
  if (!held) return out;
  std::vector<int64_t> a = hitsAt(sc, out, held->positives, threads);
  std::vector<int64_t> b = hitsAt(sc, out, held->controls, threads);
  int64_t nh = (int64_t)held->positives.codes.size(), mh = (int64_t)held->controls.codes.size();
  for (size_t c = 0; c < nc; c++) {
    out[c].heldHits = a[c];
    out[c].heldControlHits = b[c];
    out[c].log10p = log10FisherUpper(a[c], nh, b[c], mh);
  }
  return out;
}
