// The significance of candidate motifs: how many of the positive sequences
// hold a site of each, against how many control sequences do, as a Fisher
// exact p-value; and the order and groups that make the distinct motifs.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "similarity.h"

// Sequences as codes 0..4 (4: a letter other than A, C, G, T), not owned.
struct CodeSeqs {
  std::vector<const uint8_t *> codes;
  std::vector<int> lens;
};

// One site of a candidate: a window of a positive or searched sequence, by
// its forward strand's codes (0..3) and its start there.
struct SiteWindow {
  const uint8_t *forwardCodes;
  int start;
  bool forward;
};

struct CandidateInput {
  ColumnProbs probs;              // rows summing to 1
  std::vector<SiteWindow> sites;  // the motif's sites; its threshold is their lowest score
};

struct StatsSettings {
  uint64_t seed;       // of the shuffles' streams
  int shuffleOrder;    // words of this many letters keep their counts
  int maxControls;     // shuffled controls at most (the copies are spread over the positives)
  int threads;
};

struct CandidateResult {
  double threshold;  // lowest site score (log2 odds); not a number without sites
  int64_t hits;      // positives with a window at or above it (less 1e-6)
  int64_t controlHits;
  double log10p;     // one-sided Fisher exact test, 0 without sites
};

struct StatsResult {
  std::vector<CandidateResult> cands;  // in the order given
  std::array<double, 4> background;    // order 0, from the positives
  int64_t positives;
  int64_t controls;
  int copies;  // shuffled copies of each positive (0 with the user's controls)
};

// The order-0 base counts of sequences, other letters left out.
std::array<int64_t, 4> baseCountsOf(const CodeSeqs &s, int threads);

// Copies of each positive shuffled as controls: ceil(1000 / n) within 1..10.
int controlCopies(int64_t positives);

// The statistics of every candidate: each positive and each control scanned
// on both strands with each candidate. The controls are `userControls`, or
// else shuffled copies of the positives (controlCopies of each, at most
// maxControls in all, drawn from positives spread evenly over the set), each
// from its own random stream. The result does not depend on threads.
StatsResult candidateStats(const std::vector<CandidateInput> &cands, const CodeSeqs &positives,
                           const CodeSeqs *userControls, const StatsSettings &settings);

// Candidate indices ordered by log10 E (the smaller first), ties by the
// given rank (the smaller first).
std::vector<int> orderBySignificance(const std::vector<double> &log10E, const std::vector<int> &rank);
