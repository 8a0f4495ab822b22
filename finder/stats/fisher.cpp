#include "fisher.h"

#include <cmath>

double logChoose(int64_t n, int64_t k) {
  int sign;
  return lgamma_r((double)n + 1, &sign) - lgamma_r((double)k + 1, &sign) -
         lgamma_r((double)(n - k) + 1, &sign);
}

std::vector<double> logFactorials(int64_t most) {
  std::vector<double> lf((size_t)(most + 1));
  int sign;
  for (int64_t k = 0; k <= most; k++) lf[(size_t)k] = lgamma_r((double)k + 1, &sign);
  return lf;
}

// The same sums as logChoose, from the table.
static double logChooseOf(const std::vector<double> &lf, int64_t n, int64_t k) {
  return lf[(size_t)n] - lf[(size_t)k] - lf[(size_t)(n - k)];
}

double log10FisherFloor(const std::vector<double> &lf, int64_t a, int64_t n, int64_t c, int64_t m) {
  if (a <= 0) return 0;
  int64_t hits = a + c;
  double t = logChooseOf(lf, hits, a) + logChooseOf(lf, n + m - hits, n - a) - logChooseOf(lf, n + m, n);
  // The test adds terms of at least 1 to the sum it takes the logarithm of.
  double floor = t / log(10.0);
  return floor < 0 ? floor : 0;
}

// Terms this far (natural log) below the largest one do not change the sum
// of a double.
constexpr double kNegligible = -45;

double log10FisherUpper(int64_t a, int64_t n, int64_t c, int64_t m) {
  if (a <= 0) return 0;
  int64_t hits = a + c, top = hits < n ? hits : n;
  // ln P(X = a), then each next term from the one before:
  // P(x + 1) / P(x) = (hits - x)(n - x) / ((x + 1)(m - hits + x + 1)).
  double t = logChoose(hits, a) + logChoose(n + m - hits, n - a) - logChoose(n + m, n);
  // Summed relative to the largest term so far, on a log scale.
  double most = t, sum = 1;
  for (int64_t x = a; x < top; x++) {
    t += log((double)(hits - x) * (double)(n - x) / ((double)(x + 1) * (double)(m - hits + x + 1)));
    if (t > most) {
      sum = sum * exp(most - t) + 1;
      most = t;
    } else {
      sum += exp(t - most);
      if (t - most < kNegligible) break;  // past the mode, the terms only fall
    }
  }
  double log10p = (most + log(sum)) / log(10.0);
  return log10p < 0 ? log10p : 0;
}
