// The BED and narrowPeak reader: which lines carry intervals, what their
// columns read as, and the message of each bad line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bedfile.h"
#include "fatal_throw.h"

// The stream reads straight from the by-value copy, which therefore has to outlive it. A reader
// error is caught only to close the stream, then rethrown for the caller to examine.
static std::vector<BedInterval> readText(std::string text) {
  FILE *f = fmemopen(&text[0], text.size(), "r");
  std::vector<BedInterval> v;
  try {
    v = readBedFile(f, {"Peak file", "p.bed"});
  } catch (...) {
    fclose(f);
    throw;
  }
  fclose(f);
  return v;
}

TEST(BedFile, SkipsSettingsCommentsAndBlankLinesOnly) {
  std::vector<BedInterval> v = readText(
      "track name=peaks\nbrowser position chr1\n# comment\n\n\r\n"
      "chr1\t10\t20\r\ntracks\t0\t5\ntrack\t1\t2\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].chrom, "chr1");
  EXPECT_EQ(v[0].start, 10);
  EXPECT_EQ(v[0].end, 20);
  EXPECT_EQ(v[0].line, 6u);
  EXPECT_EQ(v[1].chrom, "tracks");  // a chromosome name that starts like a setting
  EXPECT_EQ(v[1].line, 7u);
}

TEST(BedFile, ReadsNarrowPeakColumns) {
  // The second row's signal "x" reads as not-a-number instead of raising an error.
  std::vector<BedInterval> v =
      readText("chr2\t100\t300\tp1\t850\t.\t12.5\t-1\t3e2\t40\nchr2\t5\t9\tp2\t.\t+\tx\t1\t1\t-1\nchr3\t0\t4\n");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].columns, 10);
  EXPECT_EQ(v[0].score, 850);
  EXPECT_EQ(v[0].signal, 12.5);
  EXPECT_EQ(v[0].pvalue, -1);
  EXPECT_EQ(v[0].qvalue, 300);
  EXPECT_TRUE(v[0].hasSummit);
  EXPECT_EQ(v[0].summit, 40);
  EXPECT_TRUE(std::isnan(v[1].score));   // "." is no number
  EXPECT_TRUE(std::isnan(v[1].signal));
  // A tenth column sets hasSummit even when it holds -1, so callers must check the value too.
  EXPECT_TRUE(v[1].hasSummit);
  EXPECT_EQ(v[1].summit, -1);
  EXPECT_EQ(v[2].columns, 3);
  EXPECT_FALSE(v[2].hasSummit);
  EXPECT_TRUE(std::isnan(v[2].score));
}

TEST(BedFile, BadLinesNameFileAndLine) {
  // Coordinates are stricter than the score columns: a sign, a trailing blank or an exponent is
  // refused, and so are twenty nines, which exceed 64 bits.
  const struct {
    const char *text, *message;
  } kCases[] = {
      {"chr1\t1\n", "Peak file p.bed line 1: too few columns (2; 3 needed)."},
      {"#\nchr1\n", "Peak file p.bed line 2: too few columns (1; 3 needed)."},
      {"\t1\t2\n", "Peak file p.bed line 1: no chromosome name."},
      {"chr1\t+1\t2\n", "Peak file p.bed line 1: start is not a whole number."},
      {"chr1\t1 \t2\n", "Peak file p.bed line 1: start is not a whole number."},
      {"chr1\t\t2\n", "Peak file p.bed line 1: start is not a whole number."},
      {"chr1\t1\t2e3\n", "Peak file p.bed line 1: end is not a whole number."},
      {"chr1\t0\t99999999999999999999\n", "Peak file p.bed line 1: end is not a whole number."},
      {"chr1\t3\t2\n", "Peak file p.bed line 1: start is greater than end."},
  };
  for (const auto &c : kCases) {
    try {
      readText(c.text);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.text << " was read";
    } catch (const FatalError &e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}
