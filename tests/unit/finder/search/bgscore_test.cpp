#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bgscore.h"
#include "encoding.h"
#include "finder_testutil.h"

// A table whose cells are all different, so a wrong cell shows.
static std::vector<double> distinctTable() {
  std::vector<double> t(kMarkovCells);
  for (int c = 0; c < kMarkovCells; c++) t[c] = -std::sqrt(c + 2.0);
  return t;
}

// Cells of one base after 0 to 3 context bases, the nearest base last.
static int cell0(int b0) { return b0; }
static int cell1(int b1, int b0) { return 4 + 4 * b1 + b0; }
static int cell2(int b2, int b1, int b0) { return 20 + 16 * b2 + 4 * b1 + b0; }
static int cell3(int b3, int b2, int b1, int b0) { return 84 + 64 * b3 + 16 * b2 + 4 * b1 + b0; }

// Strand: G T A C C A G T T G (codes 2 3 0 1 1 0 2 3 3 2).
static const uint8_t kStrand[10] = {2, 3, 0, 1, 1, 0, 2, 3, 3, 2};

TEST(SeqBgScore, OrderFallbacksNearTheStart) {
  std::vector<double> t = distinctTable();
  const double *g = t.data();
  const uint8_t *s = kStrand;
  // Order 3, start 0: blocks 0, 1, 2 for the first three bases, then 3.
  EXPECT_EQ(seqBgScore(s, 0, 5, 3, g),
            g[cell0(2)] + g[cell1(2, 3)] + g[cell2(2, 3, 0)] + g[cell3(2, 3, 0, 1)] +
                g[cell3(3, 0, 1, 1)]);
  // Order 3, start 1: blocks 1 and 2, then 3.
  EXPECT_EQ(seqBgScore(s + 1, 1, 4, 3, g),
            g[cell1(2, 3)] + g[cell2(2, 3, 0)] + g[cell3(2, 3, 0, 1)] + g[cell3(3, 0, 1, 1)]);
  // Order 3, start 2: block 2 with the two bases before the window, then 3.
  EXPECT_EQ(seqBgScore(s + 2, 2, 4, 3, g),
            g[cell2(2, 3, 0)] + g[cell3(2, 3, 0, 1)] + g[cell3(3, 0, 1, 1)] + g[cell3(0, 1, 1, 0)]);
  // Order 3, start 3 or more: block 3 throughout.
  EXPECT_EQ(seqBgScore(s + 5, 5, 4, 3, g),
            g[cell3(0, 1, 1, 0)] + g[cell3(1, 1, 0, 2)] + g[cell3(1, 0, 2, 3)] +
                g[cell3(0, 2, 3, 3)]);
  // Order 2, starts 0, 1, 2.
  EXPECT_EQ(seqBgScore(s, 0, 4, 2, g),
            g[cell0(2)] + g[cell1(2, 3)] + g[cell2(2, 3, 0)] + g[cell2(3, 0, 1)]);
  EXPECT_EQ(seqBgScore(s + 1, 1, 4, 2, g),
            g[cell1(2, 3)] + g[cell2(2, 3, 0)] + g[cell2(3, 0, 1)] + g[cell2(0, 1, 1)]);
  EXPECT_EQ(seqBgScore(s + 2, 2, 4, 2, g),
            g[cell2(2, 3, 0)] + g[cell2(3, 0, 1)] + g[cell2(0, 1, 1)] + g[cell2(1, 1, 0)]);
  // Order 1, start 0 and start 5 (context: the base at index 4).
  EXPECT_EQ(seqBgScore(s, 0, 4, 1, g), g[cell0(2)] + g[cell1(2, 3)] + g[cell1(3, 0)] + g[cell1(0, 1)]);
  EXPECT_EQ(seqBgScore(s + 5, 5, 4, 1, g),
            g[cell1(1, 0)] + g[cell1(0, 2)] + g[cell1(2, 3)] + g[cell1(3, 3)]);
  // Order 0: block 0 for every base.
  EXPECT_EQ(seqBgScore(s + 6, 6, 4, 0, g), g[2] + g[3] + g[3] + g[2]);
  // Any other order scores 0.
  EXPECT_EQ(seqBgScore(s + 6, 6, 4, 4, g), 0.0);
  EXPECT_EQ(seqBgScore(s + 6, 6, 4, -1, g), 0.0);
}

TEST(SeqBgScore, TermsAddedFirstToLast) {
  std::vector<double> t(kMarkovCells, 0.0);
  t[0] = 1e16;   // A
  t[1] = 1.0;    // C
  t[2] = -1e16;  // G
  const uint8_t codes[4] = {0, 1, 2, 1};
  // ((1e16 + 1) - 1e16) + 1: the first 1 is lost to rounding.
  EXPECT_EQ(seqBgScore(codes, 0, 4, 0, t.data()), ((1e16 + 1.0) + -1e16) + 1.0);
  EXPECT_EQ(seqBgScore(codes, 0, 4, 0, t.data()), 1.0);
}

TEST(SeqBgScore, HigherBlocksAreNotReadBelowTheOrder) {
  std::vector<double> a = distinctTable(), b = distinctTable();
  for (int c = kBlockStart[3]; c < kMarkovCells; c++) b[c] = 1e300;
  for (int start = 0; start < 6; start++)
    EXPECT_EQ(seqBgScore(kStrand + start, start, 4, 2, a.data()),
              seqBgScore(kStrand + start, start, 4, 2, b.data()));
}

TEST(WholeBgScore, EveryWindowOfBothStrands) {
  std::vector<double> t = distinctTable();
  Input in = defaultInput();
  in.width = 4;
  in.bgOrder = 3;
  SeqOwner seqs;
  Seq *&head = seqs.head;
  int64_t counts[kMarkovCells];
  in.topSeq = 0;
  readSeqFile(textStream(">a\nGTACCAGTTG\n>b\nACGT\n>c\nACG\n"), 1, &head, counts, &in, 1);
  wholeBgScore(head, t.data(), &in);
  auto v = seqList(head);
  ASSERT_EQ(v.size(), 3u);
  ASSERT_EQ(windowCount(v[0]->len, 4), 7);
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(v[0]->fwdBg[i], seqBgScore(v[0]->fwd + i, i, 4, 3, t.data()));
    EXPECT_EQ(v[0]->revBg[i], seqBgScore(v[0]->rev + i, i, 4, 3, t.data()));
  }
  // The reverse window at index 0 is the reverse complement of the last four
  // bases (CAAC for GTTG) and uses the low orders like a forward start.
  EXPECT_EQ(letters(v[0]->rev, 4), "CAAC");
  EXPECT_EQ(v[0]->revBg[0], t[cell0(1)] + t[cell1(1, 0)] + t[cell2(1, 0, 0)] + t[cell3(1, 0, 0, 1)]);
  // A sequence as long as the width has one window, a shorter one none.
  EXPECT_EQ(windowCount(v[1]->len, 4), 1);
  EXPECT_EQ(v[1]->fwdBg[0], t[cell0(0)] + t[cell1(0, 1)] + t[cell2(0, 1, 2)] + t[cell3(0, 1, 2, 3)]);
  EXPECT_EQ(windowCount(v[2]->len, 4), 0);
}
