// The best windows of four motifs of one width at once: one table entry a
// chunk holds the chunk's score under each motif and its reverse
// complement (eight 16-bit lanes), so a window costs one load and one
// saturating add a chunk for all eight, and a running maximum.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "bestsite.h"

constexpr int kPackedMotifs = 4;
constexpr int kPackedLanes = 2 * kPackedMotifs;  // lane k < 4: motif k forward; 4 + k: its reverse
// A lane never holds more than this: motifs whose best window could score
// more are left to the scalar scorer.
constexpr int32_t kPackedMost = 32000;

struct PackedGroup {
  int width = 0;
  int chunks = 0;
  std::vector<int> at;           // where each chunk starts (as BestScorer's)
  int motif[kPackedMotifs];      // the panel's motifs, -1 for an empty lane
  std::vector<int16_t> table;    // chunks x 1025 x 8 lanes
};

// Whether a scorer fits a group: at least one chunk wide and its best window,
// either strand, within kPackedMost.
bool fitsPacked(const BestScorer &s);

// A group of up to four scorers of one width (each fitsPacked), motifs[k]
// their indices; the tables hold exactly the scalar scorer's entries.
PackedGroup makePackedGroup(const std::vector<const BestScorer *> &scorers, const std::vector<int> &motifs);

// The best score of each lane over the windows of one sequence (its
// bestChunkCodes, len letters); a lane without a window holding only A, C,
// G, T gets kNoSite.
void packedBest(const PackedGroup &g, const uint16_t *codes, int len, std::array<int32_t, kPackedLanes> *best);
