// The peaks' ranking and the windows cut around them, worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fatal_throw.h"
#include "peaks.h"

namespace {

// NaN compares unequal even to itself, so EXPECT_EQ on a field left at this value would fail.
const double kNaN = std::nan("");

// A peak as the BED reader leaves it: the numbers a column does not hold
// are NaN, the summit unknown.
BedInterval peak(const std::string &chrom, int64_t start, int64_t end, uint64_t line = 1, int columns = 3) {
  BedInterval b;
  b.chrom = chrom;
  b.start = start;
  b.end = end;
  b.line = line;
  b.columns = columns;
  // Callers overwrite just the numbers that their column count is meant to hold.
  b.score = b.signal = b.pvalue = b.qvalue = kNaN;
  b.summit = -1;
  b.hasSummit = false;
  return b;
}

// The summit is an offset from start, not a chromosome position. hasSummit is set even for -1, so
// a case can hold a summit column whose value is unknown.
BedInterval withSummit(BedInterval b, int64_t summit) {
  b.summit = summit;
  b.hasSummit = true;
  return b;
}

const BedSource kSource{"Peak file", "peaks.bed"};

// The window starts at the centre less size / 2, rounded down, and is then cut to 0..chromLen. The
// centre is start + summit, or else the middle of the interval: for 100..200 and size 51 it is
// 150, so the window runs from 150 - 25 = 125 to 176. With start 900, summit 99 and size 10 it
// would be 994..1004, and a chromosome of 1000 bases cuts it to 994..1000. Size 0 keeps the
// interval as it is.
TEST(PeakWindow, CentredCutAndWhole) {
  struct Case {
    const char *name;
    BedInterval b;
    bool useSummit;
    int size;
    int64_t chromLen;
    int64_t start, end;
    bool clipped;
  } cases[] = {
      {"whole interval", peak("c", 100, 200), false, 0, 1000, 100, 200, false},
      {"whole interval, summit or not", withSummit(peak("c", 100, 200), 5), true, 0, 1000, 100, 200, false},
      {"middle of an even interval", peak("c", 100, 200), false, 50, 1000, 125, 175, false},
      {"middle of an odd interval rounds down", peak("c", 100, 201), false, 50, 1000, 125, 175, false},
      {"odd size: the extra base after the centre", peak("c", 100, 200), false, 51, 1000, 125, 176, false},
      {"size 1", peak("c", 100, 200), false, 1, 1000, 150, 151, false},
      {"summit", withSummit(peak("c", 100, 200), 10), true, 50, 1000, 85, 135, false},
      {"summit 0", withSummit(peak("c", 100, 200), 0), true, 50, 1000, 75, 125, false},
      {"summit -1: the middle", withSummit(peak("c", 100, 200), -1), true, 50, 1000, 125, 175, false},
      {"summit not asked for", withSummit(peak("c", 100, 200), 10), false, 50, 1000, 125, 175, false},
      {"cut at the start", peak("c", 0, 20), false, 100, 1000, 0, 60, true},
      {"cut at the end", peak("c", 980, 1000), false, 100, 1000, 940, 1000, true},
      {"cut at both ends", peak("c", 0, 50), false, 100, 50, 0, 50, true},
      {"fits exactly", peak("c", 0, 100), false, 100, 100, 0, 100, false},
      {"ends one base before the end", peak("c", 0, 100), false, 100, 101, 0, 100, false},
      {"summit window cut at the end", withSummit(peak("c", 900, 1000), 99), true, 10, 1000, 994, 1000, true},
  };
  for (const Case &c : cases) {
    // Starting from the opposite of the expected value shows that peakWindow writes the flag in
    // both cases, not just when it cuts.
    bool clipped = !c.clipped;  // set either way
    GenomeSpan w = peakWindow(c.b, c.useSummit, c.size, c.chromLen, &clipped);
    EXPECT_EQ(w.chrom, c.b.chrom) << c.name;
    EXPECT_EQ(w.start, c.start) << c.name;
    EXPECT_EQ(w.end, c.end) << c.name;
    EXPECT_EQ(clipped, c.clipped) << c.name;
    // A cut window is shorter than asked for, and size 0 means the whole interval, so neither has
    // this length.
    if (c.size > 0 && !c.clipped) {
      EXPECT_EQ(w.end - w.start, c.size) << c.name;
    }
  }
}

// The lines of the ranked peaks.
std::vector<uint64_t> lines(const std::vector<BedInterval> &v) {
  std::vector<uint64_t> out;
  for (const BedInterval &b : v) out.push_back(b.line);
  return out;
}

// Five peaks on lines 1..5 with the given number of columns; every ranking
// column holds a different order, with ties.
std::vector<BedInterval> fivePeaks(int columns) {
  const double score[5] = {3, 9, 3, 1, 9}, signal[5] = {0.5, 2, 7, 2, 0.1}, pvalue[5] = {4, 4, 4, 8, 1},
               qvalue[5] = {1, 2, 3, 4, 5};
  std::vector<BedInterval> v;
  for (int i = 0; i < 5; i++) {
    BedInterval b = peak("chr" + std::to_string(i), 10 * i, 10 * i + 5, (uint64_t)i + 1, columns);
    // Below each threshold the field stays NaN, as for a line without that column.
    if (columns >= 5) b.score = score[i];
    if (columns >= 7) b.signal = signal[i];
    if (columns >= 8) b.pvalue = pvalue[i];
    if (columns >= 9) b.qvalue = qvalue[i];
    v.push_back(b);
  }
  return v;
}

TEST(RankPeaks, OrderOfEachRanking) {
  struct Case {
    const char *name;
    int columns;
    RankBy rankBy;
    std::vector<uint64_t> lines;
  } cases[] = {
      {"narrowPeak by default by signal", 10, kRankDefault, {3, 2, 4, 1, 5}},
      {"five columns by default by score, ties in file order", 5, kRankDefault, {2, 5, 1, 3, 4}},
      {"nine columns by default by score", 9, kRankDefault, {2, 5, 1, 3, 4}},
      {"three columns by default in file order", 3, kRankDefault, {1, 2, 3, 4, 5}},
      {"signal", 10, kRankSignal, {3, 2, 4, 1, 5}},
      {"pvalue, ties in file order", 10, kRankPvalue, {4, 1, 2, 3, 5}},
      {"qvalue", 9, kRankQvalue, {5, 4, 3, 2, 1}},
      {"score of a narrowPeak", 10, kRankScore, {2, 5, 1, 3, 4}},
      {"order of a narrowPeak", 10, kRankOrder, {1, 2, 3, 4, 5}},
      {"order of three columns", 3, kRankOrder, {1, 2, 3, 4, 5}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lines(rankPeaks(fivePeaks(c.columns), c.rankBy, kSource)), c.lines) << c.name;
}

TEST(RankPeaks, KeepsEveryFieldAndAnEmptyList) {
  std::vector<BedInterval> v = fivePeaks(10);
  std::vector<BedInterval> r = rankPeaks(v, kRankSignal, kSource);
  ASSERT_EQ(r.size(), v.size());
  for (const BedInterval &b : r) {
    // fivePeaks numbers its lines from 1 in list order, so line - 1 finds the same peak before
    // ranking.
    const BedInterval &a = v[b.line - 1];
    EXPECT_EQ(b.chrom, a.chrom);
    EXPECT_EQ(b.start, a.start);
    EXPECT_EQ(b.end, a.end);
    EXPECT_EQ(b.signal, a.signal);
  }
  for (RankBy by : {kRankDefault, kRankSignal, kRankScore, kRankOrder})
    EXPECT_TRUE(rankPeaks({}, by, kSource).empty()) << by;
}

// Returns the message of the FatalError that the ranking throws, or an empty string when it
// succeeds. The list is taken by value so that it can be moved on while the caller's copy stays
// whole.
std::string refusal(std::vector<BedInterval> v, RankBy by) {
  try {
    rankPeaks(std::move(v), by, kSource);
  } catch (const FatalError &e) {
    return e.what();
  }
  return "";
}

TEST(RankPeaks, ALineWithoutTheRankingNumberEndsTheRun) {
  std::vector<BedInterval> missingSignal = fivePeaks(10);
  missingSignal[3].signal = kNaN;
  std::vector<BedInterval> shortLine = fivePeaks(10);
  // The signal itself is still 7 here. The expected message is about too few columns, so the
  // column count has to be checked and not just the value.
  shortLine[2].columns = 6;
  std::vector<BedInterval> missingScore = fivePeaks(5);
  missingScore[4].score = kNaN;
  struct Case {
    const char *name;
    std::vector<BedInterval> v;
    RankBy by;
    std::string message;
  } cases[] = {
      {"signal not a number", missingSignal, kRankDefault,
       "Peak file peaks.bed line 4: signalValue (column 7) is not a number."},
      {"too few columns for the signal", shortLine, kRankSignal,
       "Peak file peaks.bed line 3: too few columns to rank by signalValue (column 7)."},
      {"score not a number", missingScore, kRankDefault,
       "Peak file peaks.bed line 5: score (column 5) is not a number."},
      {"pvalue of five columns", fivePeaks(5), kRankPvalue,
       "Peak file peaks.bed line 1: too few columns to rank by pValue (column 8)."},
      {"qvalue of eight columns", fivePeaks(8), kRankQvalue,
       "Peak file peaks.bed line 1: too few columns to rank by qValue (column 9)."},
      {"score of three columns", fivePeaks(3), kRankScore,
       "Peak file peaks.bed line 1: too few columns to rank by score (column 5)."},
  };
  for (const Case &c : cases) EXPECT_EQ(refusal(c.v, c.by), c.message) << c.name;
  // File order needs no number.
  EXPECT_EQ(lines(rankPeaks(missingSignal, kRankOrder, kSource)), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
}

// Names match whole and in lower case: "Signal", "sig" and the empty string all give kRankDefault,
// with no error raised.
TEST(RankPeaks, RankingNames) {
  struct {
    const char *name;
    RankBy r;
  } cases[] = {{"signal", kRankSignal}, {"pvalue", kRankPvalue}, {"qvalue", kRankQvalue},
               {"score", kRankScore},   {"order", kRankOrder},   {"Signal", kRankDefault},
               {"", kRankDefault},      {"sig", kRankDefault}};
  for (const auto &c : cases) EXPECT_EQ(rankByName(c.name), c.r) << c.name;
}

}  // namespace
