// Counts at a tuned threshold: each candidate's threshold is chosen on one
// set of positives and controls (training), then the positives and controls
// of another set (held out) are counted at that fixed threshold, so the
// p-value of the held-out counts is not biased by the choice.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "significance.h"
#include "similarity.h"

// The training thresholds keep at least this share of the training positives.
constexpr double kLeastHitShare = 0.05;

// The positives and the controls of one part.
struct CountPart {
  CodeSeqs positives;
  CodeSeqs controls;
};

struct TunedCount {
  double threshold;        // log2 odds; not a number when no training positive has a window
  int64_t trainHits;       // training positives whose best window reaches it
  int64_t trainControlHits;
  double trainLog10p;      // one-sided Fisher test of the training counts
  int64_t heldHits;        // the same on the held-out part; -1 without one
  int64_t heldControlHits;
  double log10p;           // of the held-out counts, else of the training counts
};

// For each candidate (rows summing to 1, scored against the order-0
// background bg): among the training positives' distinct best-window scores
// that at least kLeastHitShare of them reach, the one with the smallest
// training Fisher p (the higher one on a tie); then, when held is not null,
// the held-out positives and controls counted at it. A window holding
// another letter never scores. The result does not depend on threads.
std::vector<TunedCount> tunedCounts(const std::vector<ColumnProbs> &cands, const std::array<double, 4> &bg,
                                    const CountPart &train, const CountPart *held, int threads);

