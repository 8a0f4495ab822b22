// What the motif statistics found: each candidate's significance and group,
// for the extra outputs to show.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "motif.h"

// What a candidate's E-value rests on.
enum EBasis {
  kBasisHoldout,         // counts on the held-out part, the threshold tuned on the rest
  kBasisNullRuns,        // the share of null searches' candidates at least as extreme
  kBasisBeyondNullRuns,  // more extreme than every null candidate: a fitted tail, at least the floor
  kBasisInSample,        // counted on the sequences searched: a rank, not a calibrated value
};

// The basis's name in the summary table.
inline const char *basisName(EBasis b) {
  static const char *const kNames[] = {"holdout", "null-runs", "beyond-null-runs", "in-sample"};
  return kNames[b];
}

// Where a candidate's seed came from.
enum SeedSource { kSeedTop, kSeedWord };

inline const char *seedSourceName(SeedSource s) { return s == kSeedWord ? "word" : "top"; }

// The smallest E-value the null searches can support.
constexpr double kNullRunsFloorLog10 = -10;

// One candidate motif.
struct MotifStats {
  Motif *motif;
  int reportRank;       // 1 ..: the report's order, continued over the candidates it leaves out
  double threshold;     // log2 odds: lowest site score, or tuned; not a number without one
  int64_t hits;         // positive sequences with a site (training ones with a hold-out)
  int64_t controlHits;  // control sequences with a site (the same)
  double log10p;        // one-sided Fisher exact test (of the held-out counts with a hold-out)
  double log10E;        // log10 of the E-value: p times the number of candidates, or calibrated
  int group;            // the distinct motif it belongs to: 1 the most significant
  bool representative;  // the group's most significant member
  EBasis basis = kBasisInSample;
  SeedSource seedSource = kSeedTop;
  int64_t heldHits = -1;         // held-out positives with a site; with null runs, the null
                                 // candidates at least as extreme; -1: none
  int64_t heldControlHits = -1;  // held-out controls with a site; with null runs, the null
                                 // candidates pooled; -1: none
  int width = 0;                 // its columns (the searches of a run may differ in width)
  double trainLog10p = NAN;      // with a hold-out, the p-value of the training counts
  int round = 1;                 // the erasure round whose search made it (--erase-rounds)
};

// The statistics of a run.
struct RunStats {
  std::vector<MotifStats> cands;  // by report rank
  std::vector<int> byE;           // indices into cands, the most significant first
  int64_t positives;              // sequences counted
  int64_t controls;
  int copies;                     // shuffled copies of each positive, 0 with the user's controls
  uint64_t shuffleSeed;
  std::string positivesText;      // which sequences were counted, for the outputs
  std::string controlsText;       // what the controls are
  std::array<double, 4> background;  // the scores' order-0 background
  std::string thresholdSource = "lowest-site";  // how the thresholds were set, for the summary
  std::string methodText;  // how a sequence is counted and what E is, for the outputs
  int nullRuns = 0;        // null searches of the calibration, 0 without
  int64_t maskedBases = -1;  // low-complexity bases masked for the statistics, -1: none masked
  int64_t bases = 0;         // of these bases
  std::vector<int> widths;   // the widths the statistics searched, ascending
  // The motifs the extra outputs show without --distinct, in the order of
  // the search the statistics ran (the report's own without a search of
  // their own).
  std::vector<Motif *> reported;
};


// The candidate of a motif, or null when the statistics do not hold it.
inline const MotifStats *statsOf(const RunStats *r, const Motif *m) {
  if (r)
    for (const MotifStats &s : r->cands)
      if (s.motif == m) return &s;
  return nullptr;
}

// The width of motif m: its candidate's, else `run` (the report's width).
inline int widthOf(const RunStats *r, const Motif *m, int run) {
  const MotifStats *s = statsOf(r, m);
  return s && s->width > 0 ? s->width : run;
}
