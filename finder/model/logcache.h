// Motif evaluation with its logarithms remembered. Scanning and refinement
// evaluate one motif again and again with siteNum moving by one, so the
// same (count, siteNum) pairs come back: each logarithm is computed once
// per pair, by the very expression calcBlkLog uses, so the values are the
// same doubles.
#pragma once
#include <cstdint>

#include "motif.h"

// The logarithms of two recent site numbers, filled as they are asked for.
// They depend on nothing but the site number, the count and the settings'
// pseudocounts, so one cache can serve several motifs of a run. A motif
// holds only 4 x width counts at a time, so each row is a small
// direct-mapped table per base, indexed by the count's low bits: a value
// pushed out by another count is simply computed again. 32 KB a cache,
// whatever the site numbers.
struct LogCache {
  static constexpr int kRows = 2;
  static constexpr int kSlots = 256;  // per base and row
  struct Entry {
    double value;
    int32_t count;   // the count the value is for
    uint32_t stamp;  // equal to the row's stamp while the entry is valid
  };
  int rowN[kRows] = {-1, -1};  // site number of each row, -1 unused
  double rowLog[kRows] = {0, 0};  // the score's logarithm for that site number
  // A row taken over gets a new stamp instead of being cleared.
  uint32_t stamp[kRows] = {0, 0};
  uint32_t lastStamp = 0;
  int nextRow = 0;  // the row replaced next
  Entry entry[kRows][4][kSlots] = {};
};

// motifInfo with the cache: the same logp, score and result bit for bit.
double motifInfoCached(Motif *m, const Input *in, LogCache &cache);

// Both motifs evaluated as motifInfoCached does, each through its own
// cache, their sums side by side.
void motifInfoCachedPair(Motif *a, LogCache &ca, Motif *b, LogCache &cb, const Input *in,
                         double *fa, double *fb);
