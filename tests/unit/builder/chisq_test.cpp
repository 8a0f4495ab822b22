#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chisq.h"
#include "encoding.h"
#include "markov.h"
#include "reader.h"

static ChiSquare ofLines(std::initializer_list<const char *> lines) {
  int64_t c[kFiveCells] = {};
  for (const char *l : lines) countLine5(l, (int64_t)strlen(l), c);
  double bg[kMarkovCells];
  calcBgPbLog(c, bg);
  return chiSquare(c, bg);
}

TEST(ChiSquare, HandComputedRecords) {
  // AC on both strands: words AC and GT, every expected 2-base count 0.25.
  ChiSquare ac = ofLines({"AC"});
  EXPECT_NEAR(ac.x1, 2 * 0.75 * 0.75 / 0.25 + 14 * 0.25 * 0.25 / 0.25, 1e-6);
  EXPECT_NEAR(ac.x2, 8 * 0.25 * 0.25 / 0.25, 1e-6);  // contexts AC and GT only
  EXPECT_EQ(ac.x3, 0.0);                              // no 3-base context occurs
  EXPECT_NEAR(ofLines({"ACGT"}).x1, 20.0, 1e-6);
}

TEST(ChiSquare, NoBasesGivesZeros) {
  ChiSquare x = ofLines({"NNNN"});
  EXPECT_EQ(x.x1, 0.0);
  EXPECT_EQ(x.x2, 0.0);
  EXPECT_EQ(x.x3, 0.0);
}

TEST(ChiSquare, OtherLetterSplitsWords) {
  // Words across the N are left out, and N is no base: the same statistics as
  // the two halves on lines of their own.
  ChiSquare a = ofLines({"ACGTNTGCA"}), b = ofLines({"ACGT", "TGCA"});
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.x2, b.x2);
  EXPECT_EQ(a.x3, b.x3);
}

TEST(WideCounts, GenomeSizeTotalsDoNotOverflow) {
  // Both strands of a mammalian genome: totals past the 32-bit range.
  int64_t c[kFiveCells] = {};
  c[0] = c[3] = 1700000000;
  c[1] = c[2] = 1300000000;
  double bg[kMarkovCells];
  calcBgPbLog(c, bg);
  EXPECT_EQ(bg[0], std::log((1700000000 + 2.5e-8) / 6000000000.0));
  testing::internal::CaptureStdout();
  printBaseCounts(c);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "A: 1700000000; C: 1300000000; G: 1300000000; T: 1700000000\n");
}
