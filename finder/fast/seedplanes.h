// The top sequences' windows as bit planes, so that one seed is compared
// with 256 windows at once. The sequences are laid end to end, both strands
// alike (position i of the layout holds a forward code and the reverse-
// complement code at the same index of its strand); plane j of a strand
// holds, at bit i, a bit of the code at position i + j. A window's
// mismatches are counted in bit-sliced counters, one bit of each count per
// plane of the counter, so the work per window is a few bit operations per
// column.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "seq.h"
#include "settings.h"

struct SeedPlanes {
  int width = 0;
  int maxMis = 0;
  size_t chunks = 0;            // 256 positions each
  std::vector<uint64_t> bits;   // per chunk: [strand][column][high, low][4 words]
  std::vector<uint64_t> valid;  // per chunk 4 words: windows that lie inside one sequence
  std::vector<size_t> start;    // layout position of each sequence's index 0, then the total
};

// Lays out `seqs` for windows of `width` and an allowance of maxMis (0 or
// more) mismatches.
void buildSeedPlanes(SeedPlanes &pl, const std::vector<Seq *> &seqs, int width, int maxMis);
