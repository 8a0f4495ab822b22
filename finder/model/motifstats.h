// What the motif statistics found: each candidate's significance and group,
// for the extra outputs to show.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "motif.h"

// One candidate motif.
struct MotifStats {
  Motif *motif;
  int reportRank;       // 1 ..: the report's order, continued over the candidates it leaves out
  double threshold;     // lowest site score (log2 odds), not a number without sites
  int64_t hits;         // positive sequences with a site
  int64_t controlHits;  // control sequences with a site
  double log10p;        // one-sided Fisher exact test
  double log10E;        // log10 of p times the number of candidates
  int group;            // the distinct motif it belongs to: 1 the most significant
  bool representative;  // the group's most significant member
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
};

// The candidate of a motif, or null when the statistics do not hold it.
inline const MotifStats *statsOf(const RunStats *r, const Motif *m) {
  if (r)
    for (const MotifStats &s : r->cands)
      if (s.motif == m) return &s;
  return nullptr;
}
