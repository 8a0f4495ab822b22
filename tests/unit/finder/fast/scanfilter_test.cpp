#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dispatch.h"
#include "kernels.h"
#include "motif.h"
#include "scanfilter.h"

static bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

// The 32-window test must never reject a window whose exact log-likelihood
// ratio is above the cut, and should reject those far below it. Windows are
// given backgrounds that put their ratio just around the cut, and far below.
TEST(ScanFilter, RejectsOnlyWindowsBelowTheCut) {
  if (!quantFilterAvailable()) GTEST_SKIP() << "no AVX2";
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double pseudo[4] = {0.6, 0.9, 0.9, 0.6};
  int rejectedFar = 0, far = 0;
  for (int w = 4; w <= 25; w++)
    for (int trial = 0; trial < 40; trial++) {
      std::vector<Cell> cells(4 * (size_t)w);
      Column *cols = reinterpret_cast<Column *>(cells.data());
      int n = 1 + (int)(rng() % 500);
      for (int i = 0; i < w; i++) {
        int left = n;
        for (int b = 0; b < 3; b++) {
          int c = (int)(rng() % (left + 1));
          cols[i][b].count = c;
          left -= c;
        }
        cols[i][3].count = left;
      }
      calcBlkLog(cols, n, w, pseudo, 3.0);
      QuantTables qt;
      buildQuantTables(cols, w, 1e-9, qt);
      ASSERT_TRUE(qt.ok);
      std::vector<uint8_t> codes(32 + (size_t)w);
      for (uint8_t &c : codes) c = (uint8_t)(rng() & 3);
      double cut = std::log(10.0 * w);
      double step = w / 64.0;
      std::vector<double> bg(32), ratio(32);
      for (int i = 0; i < 32; i++) {
        double s = seqMtfScore(codes.data() + i, w, cols);
        // Half near the cut (within eight steps either side), half far below.
        double offset = i % 2 ? (unit(rng) - 0.5) * 16 * step : -(10 + 20 * unit(rng));
        bg[i] = s - cut - offset;
        ratio[i] = s - bg[i];
      }
      std::vector<int8_t> limit(32);
      quantLimits(bg.data(), 32, cut, w, limit.data());
      uint32_t pass = quantMayPass(qt, codes.data(), limit.data());
      for (int i = 0; i < 32; i++) {
        if (ratio[i] > cut) {
          EXPECT_TRUE(pass >> i & 1) << "w " << w << " window " << i;
        }
        if (i % 2 == 0) {
          far++;
          rejectedFar += !(pass >> i & 1);
        }
      }
    }
  // Ten nats below the cut is far more than the tables' rounding; only a
  // window whose limit falls below the bytes' range (very low backgrounds at
  // large widths) is let through.
  EXPECT_GT(rejectedFar, far * 9 / 10);
}

// Limits that are not numbers or out of range reject nothing, in both builds.
TEST(ScanFilter, UnusableBackgroundsRejectNothing) {
  std::vector<double> bg(40, -1e300);
  bg[0] = NAN;
  bg[1] = -INFINITY;
  bg[2] = INFINITY;
  bg[33] = NAN;
  for (auto limits : {quantLimitsPortable, quantLimitsAvx2}) {
    if (limits == quantLimitsAvx2 && !cpuHasAvx2()) continue;
    std::vector<int8_t> limit(40);
    limits(bg.data(), 40, 2.3, 10, limit.data());
    for (int i = 0; i < 40; i++) EXPECT_EQ(limit[i], -128) << i;
  }
}

// The two builds of the limits agree on every value, the bytes' clipping at
// both ends included, over lengths that leave a scalar tail.
TEST(ScanFilter, LimitBuildsAgree) {
  if (!cpuHasAvx2()) GTEST_SKIP() << "no AVX2";
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> bgValue(-60.0, 10.0);
  for (int n : {1, 15, 16, 17, 100, 257})
    for (int w : {4, 7, 25}) {
      std::vector<double> bg((size_t)n);
      for (double &x : bg) x = bgValue(rng);
      bg[0] = n > 1 ? 1e12 : bg[0];  // beyond the 32-bit range
      std::vector<int8_t> a((size_t)n), b((size_t)n);
      quantLimitsPortable(bg.data(), n, std::log(10.0 * w), w, a.data());
      quantLimitsAvx2(bg.data(), n, std::log(10.0 * w), w, b.data());
      EXPECT_EQ(a, b) << "n " << n << " w " << w;
    }
}
