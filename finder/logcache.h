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
struct LogCache {
  static const int kRows = 4;
  int rowN[kRows] = {-1, -1, -1, -1};  // site number of each row, -1 unused
  std::vector<double> value[kRows];    // index 4 * count + base
  std::vector<uint8_t> known[kRows];   // 1 where value holds the logarithm
  int nextRow = 0;                     // the row replaced next
};

// motifInfo with the cache: the same logp, score and result bit for bit.
double motifInfoCached(Motif *m, const Input *in, LogCache &cache);
