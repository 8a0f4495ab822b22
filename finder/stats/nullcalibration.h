// E-values calibrated by null searches: a candidate's E is the expected
// number of candidates per null search whose p-value is at least as small.
#pragma once
#include <cstdint>
#include <vector>

struct CalibratedE {
  double log10E;
  bool beyond;     // smaller than every null p-value: from the fitted tail
  int64_t atLeast; // null candidates at least as extreme
};

// The most extreme null candidates that the tail beyond them is fitted on:
// this many at least, or a tenth of them when more.
constexpr int kTailLeast = 10;

// The calibrated E of a log10 p-value against the pooled null log10
// p-values (sorted, the smallest first) of `runs` searches: the number at
// least as extreme over runs; beyond all of them, a power-law tail in
// -log10 p (Hill's estimate on the most extreme ones): at most the value of
// one null candidate (which a tail that cannot be fitted gives), at least
// the floor 10^floorLog10. An exponential tail
// fitted to null values bunched near their edge falls far too fast just
// beyond them.
CalibratedE calibrateAgainstNulls(double log10p, const std::vector<double> &pooled, int runs,
                                  double floorLog10);
