#include "nullcalibration.h"

#include <algorithm>
#include <cmath>

CalibratedE calibrateAgainstNulls(double log10p, const std::vector<double> &pooled, int runs,
                                  double floorLog10) {
  int64_t n = (int64_t)pooled.size();
  int64_t atLeast = (int64_t)(std::upper_bound(pooled.begin(), pooled.end(), log10p) - pooled.begin());
  double perRun = log10((double)runs);
  if (atLeast > 0) return {log10((double)atLeast) - perRun, false, atLeast};
  // Beyond every null value: the k most extreme, as excesses y - u over the
  // k-th (y = -log10 p), fitted by an exponential of their mean excess.
  int64_t k = std::max<int64_t>(kTailLeast, n / 10);
  if (k > n) k = n;
  double e = floorLog10;
  if (k > 1) {
    double u = -pooled[(size_t)k - 1], excess = 0;
    for (int64_t i = 0; i < k; i++) excess += -pooled[(size_t)i] - u;
    double mean = excess / (double)k;
    if (mean > 0) e = log10((double)k) - perRun - (-log10p - u) / mean / log(10.0);
  }
  double most = -perRun;  // one null candidate as extreme
  if (e > most) e = most;
  if (e < floorLog10) e = floorLog10;
  return {e, true, 0};
}
