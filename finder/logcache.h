// Motif evaluation with its logarithms remembered. Scanning and refinement
// evaluate one motif again and again with siteNum moving by one, so the
// same (count, siteNum) pairs come back: each logarithm is computed once
// per pair, by the very expression calcBlkLog uses, so the values are the
// same doubles.
#pragma once
#include <cstdint>
#include <vector>

#include "motif.h"

// The logarithms of a few recent site numbers, filled as they are asked for.
// They depend on nothing but the site number, the count and the settings'
// pseudocounts, so one cache can serve several motifs of a run. Site numbers
// above kMaxN are not cached, to bound the memory (two rows of 16 * kMaxN
// bytes at most).
struct LogCache {
  static constexpr int kRows = 2;
  static constexpr int kMaxN = 1 << 14;
  int rowN[kRows] = {-1, -1};  // site number of each row, -1 unused
  std::vector<double> value[kRows];    // index 4 * count + base
  // value holds the logarithm where mark equals the row's stamp; a row
  // taken over gets a new stamp instead of being cleared.
  std::vector<uint32_t> mark[kRows];
  uint32_t stamp[kRows] = {0, 0};
  uint32_t lastStamp = 0;
  int nextRow = 0;  // the row replaced next
};

// motifInfo with the cache: the same logp, score and result bit for bit.
double motifInfoCached(Motif *m, const Input *in, LogCache &cache);
