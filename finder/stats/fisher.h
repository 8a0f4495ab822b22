// The one-sided Fisher exact test of the motif statistics, on a log scale:
// p-values reach 1e-300 and below, which a double cannot hold.
#pragma once
#include <cstdint>
#include <vector>

// log10 P(X >= a) for X hypergeometric: `a` of the n positive sequences and
// `c` of the m controls hold a site; X is the number of positives among
// a + c sequences drawn from the n + m without replacement. 0 when a is 0.
// Requires 0 <= a <= n, 0 <= c <= m.
double log10FisherUpper(int64_t a, int64_t n, int64_t c, int64_t m);

// ln of n choose k, from lgamma.
double logChoose(int64_t n, int64_t k);

// ln k! for k = 0..most, each as lgamma gives it.
std::vector<double> logFactorials(int64_t most);

// A value log10FisherUpper(a, n, c, m) is never below: log10 P(X = a), the
// test's first term computed the same way from lf = logFactorials(n + m)
// (at least n + m + 1 entries). A threshold search skips the whole sum
// where this is no better than the best p so far. 0 when a is 0.
double log10FisherFloor(const std::vector<double> &lf, int64_t a, int64_t n, int64_t c, int64_t m);
