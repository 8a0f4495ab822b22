/*
 * Checks how word counts become natural logs of conditional base probabilities, each count divided
 * by the sum of its row of four. calcSeqLog takes four-letter counts and picks a Markov order from
 * their total; calcBgPbLog takes five-letter counts and leaves out words with code 4.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "encoding.h"
#include "markov.h"

TEST(CalcSeqLog, OrderFromTotal) {
  struct Case {
    int64_t total;
    // The order rises only once the total exceeds 3072, 12288 or 49152, each four times the last.
    int order;
  } cases[] = {{0, 0}, {3072, 0}, {3073, 1}, {12288, 1}, {12289, 2}, {49152, 2}, {49153, 3}};
  for (const Case &c : cases) {
    int64_t counts[kMarkovCells] = {};
    counts[0] = c.total;
    double bglog[kMarkovCells] = {};
    int order = -1;
    calcSeqLog(bglog, counts, &order);
    EXPECT_EQ(order, c.order) << c.total;
  }
}

TEST(CalcSeqLog, BlocksAboveTheOrderStayZero) {
  int64_t counts[kMarkovCells] = {};
  counts[0] = counts[1] = counts[2] = counts[3] = 1000;  // T = 4000: order 1
  counts[4] = 7;
  double bglog[kMarkovCells] = {};
  int order;
  calcSeqLog(bglog, counts, &order);
  ASSERT_EQ(order, 1);
  EXPECT_EQ(bglog[0], std::log((1000 + 2.5e-8) / 4000.0));
  EXPECT_EQ(bglog[4], std::log((7 + 2.5e-8) / 7.0));
  // The 2.5e-8 is added to the numerator alone, so an unseen base in a used row gets a finite log,
  // about -19.4, while an empty row divides by zero.
  EXPECT_EQ(bglog[5], std::log(2.5e-8 / 7.0));
  EXPECT_TRUE(std::isinf(bglog[8]) && bglog[8] > 0);  // empty row
  for (int i = 20; i < kMarkovCells; i++) EXPECT_EQ(bglog[i], 0.0) << i;
}

TEST(CalcSeqLog, EqualCounts) {
  int64_t counts[kMarkovCells] = {1, 1, 1, 1};
  double bglog[kMarkovCells] = {};
  int order;
  calcSeqLog(bglog, counts, &order);
  for (int b = 0; b < 4; b++) EXPECT_NEAR(bglog[b], -1.386294, 5e-7);
}

TEST(CalcBgPbLog, IgnoresWordsWithOther) {
  int64_t a[kFiveCells] = {}, b[kFiveCells] = {};
  for (int i = 0; i < kFiveCells; i++) a[i] = b[i] = 3 + (i * 7919) % 101;
  // Change every cell that involves code 4, as a base or in the context.
  for (int i = 0; i < kFiveCells; i++) {
    int start = i >= 155 ? 155 : i >= 30 ? 30 : i >= 5 ? 5 : 0;
    int len = start == 155 ? 4 : start == 30 ? 3 : start == 5 ? 2 : 1;
    bool other = false;
    // Peels off base-5 digits, last base first. Cell 25 gives w = 20, digits 0 then 4, so its
    // context marks it.
    for (int w = i - start, k = 0; k < len; k++, w /= 5) other |= w % 5 == 4;
    if (other) b[i] += 1000;
  }
  // Left unset, so the comparison relies on calcBgPbLog writing every cell.
  double bga[kMarkovCells], bgb[kMarkovCells];
  calcBgPbLog(a, bga);
  calcBgPbLog(b, bgb);
  for (int i = 0; i < kMarkovCells; i++) EXPECT_EQ(bga[i], bgb[i]) << i;
  // One cell checked by hand: order-2 cell of T after (C, G).
  int64_t n2 = 0;
  for (int b0 = 0; b0 < 4; b0++) n2 += a[30 + 25 * 1 + 5 * 2 + b0];
  EXPECT_EQ(bga[20 + 16 * 1 + 4 * 2 + 3], std::log((a[30 + 25 + 10 + 3] + 2.5e-8) / (double)n2));
}

TEST(CalcBgPbLog, RowWithOneBase) {
  int64_t c[kFiveCells] = {};
  c[0] = 9;
  double bg[kMarkovCells];
  calcBgPbLog(c, bg);
  EXPECT_EQ(bg[0], std::log((9 + 2.5e-8) / 9.0));
  // Slightly above zero, as the numerator exceeds the row sum.
  EXPECT_GT(bg[0], 0.0);
  EXPECT_EQ(bg[1], std::log(2.5e-8 / 9.0));
  EXPECT_TRUE(std::isinf(bg[4]) && bg[4] > 0);  // a row with no counts
}
