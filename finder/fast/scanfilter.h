// A coarse first test of the scan's windows, 32 windows at a time with
// AVX2: the motif's log-likelihood of each pair of columns, rounded up to
// whole steps of width / 64 nats and held in bytes, summed with saturation.
// Rounding up, saturating at the low end and a margin of three steps keep it
// one-sided: a window it rejects scores below the cut-off for certain.
#pragma once
#include <cstdint>

#include "motif.h"

struct QuantTables {
  int pairs;            // (width + 1) / 2; the last pair of an odd width has one column
  int width;
  double perStep;       // 64 / width: steps per nat
  bool ok;              // false when some value does not fit (not a number, above 0)
  int8_t tab[(kMaxWidth + 1) / 2][16];  // pair j, index code[2j] + 4 * code[2j + 1]
};

// The tables of the motif's current logp. errorBound bounds the difference
// between a window's exact log-likelihood ratio and its value from the
// sums of the columns' logp; the tables are marked unusable when it is not
// well below one step. Needs AVX2.
void buildQuantTables(const Column *cells, int width, double errorBound, QuantTables &qt);

// Bit i is set unless window i (the width codes from codes + i, limit
// limit[i]) certainly scores at most the cut the limits were made with:
// windows 0 to 31, so codes[0 .. width + 30] must be readable. Needs AVX2.
uint32_t quantMayPass(const QuantTables &qt, const uint8_t *codes, const int8_t *limit);
