#include "nullcalibration.h"

#include <algorithm>
#include <cmath>

CalibratedE calibrateAgainstNulls(double log10p, const std::vector<double> &pooled, int runs,
                                  double floorLog10) {
  int64_t n = (int64_t)pooled.size();
  int64_t atLeast = (int64_t)(std::upper_bound(pooled.begin(), pooled.end(), log10p) - pooled.begin());
  double perRun = log10((double)(runs > 0 ? runs : 1));
  if (atLeast > 0) return {log10((double)atLeast) - perRun, false, atLeast};
  // Beyond every null value: with y = -log10 p and u the k-th largest null
  // y, E(y) = k / runs * (y / u)^-alpha, alpha = k / sum of ln(y_i / u) over
  // the k largest.
  int64_t k = std::max<int64_t>(kTailLeast, n / 10);
  if (k > n) k = n;
  double most = -perRun;  // one null candidate as extreme
  double e = most;        // a tail that cannot be fitted says no more than that
  if (k > 1 && -pooled[(size_t)k - 1] > 0) {
    double u = -pooled[(size_t)k - 1], logs = 0;
    for (int64_t i = 0; i < k; i++) logs += log(-pooled[(size_t)i] / u);
    if (logs > 0) e = log10((double)k) - perRun - (double)k / logs * log10(-log10p / u);
  }
  if (e > most) e = most;
  if (e < floorLog10) e = floorLog10;
  return {e, true, 0};
}
