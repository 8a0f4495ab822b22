// The model reader on files that users make by hand or with other tools:
// it needs all 340 numbers, reads nothing after them, and takes any text
// that strtod takes as a number, infinities and not-a-numbers included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bgfile.h"
#include "encoding.h"
#include "fatal_throw.h"
#include "test_files.h"

static const char kFormat[] = "Background frequency file doesn't have right format.";

// n numbers -0.125, -0.25, ... (exact in binary and in six decimals), four
// to a line as the writer lays them out.
static std::string numbers(int n) {
  std::string s;
  char buf[32];
  for (int i = 1; i <= n; i++) {
    snprintf(buf, sizeof buf, "%f%s", -0.125 * i, i % 4 ? " " : " \n");
    s += buf;
  }
  return s;
}

// Reads text as a model file; returns the format message or "" when read.
static std::string readModel(const std::string &text, double *cells) {
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  if (!f) f = tmpfile();  // an empty text
  try {
    readBgFreq(f, cells);
  } catch (const FatalError &e) {
    fclose(f);
    return e.what();
  }
  return "";
}

TEST(BgFileHostile, AllThreeHundredFortyNumbersAreNeeded) {
  struct Row {
    const char *what;
    std::string text;
    bool accepted;
  } rows[] = {
      {"339 numbers", numbers(339), false},
      {"339 numbers and a word", numbers(339) + "oops\n", false},
      {"340 numbers", numbers(340), true},
      {"340 numbers, no final newline", numbers(340).substr(0, numbers(340).size() - 2), true},
      {"341 numbers", numbers(341), true},
      {"340 numbers and text", numbers(340) + "A: 2; C: 2; G: 2; T: 2\n", true},
      {"340 numbers and binary", numbers(340) + std::string("\0\xff\x01 junk", 9), true},
      {"340 numbers and a number too large", numbers(340) + "1" + std::string(5000, '9'), true},
  };
  for (const Row &r : rows) {
    double cells[kMarkovCells] = {};
    std::string msg = readModel(r.text, cells);
    EXPECT_EQ(msg, r.accepted ? "" : kFormat) << r.what;
    if (!r.accepted) continue;
    for (int i = 0; i < kMarkovCells; i++)
      ASSERT_EQ(cells[i], -0.125 * (i + 1)) << r.what << " cell " << i;
  }
}

TEST(BgFileHostile, NumbersFollowStrtod) {
  // Each text in all four cells of the last row; the value must be what
  // strtod makes of it.
  const char *texts[] = {"inf", "-inf", "INF", "Infinity", "nan", "-nan", "NAN",
                         "1e999", "-1e999", "1e-999", "4e-320", "+0.5", "-0", "0x1p-3"};
  for (const char *t : texts) {
    std::string text = numbers(336);
    for (int k = 0; k < 4; k++) text += std::string(t) + " ";
    double cells[kMarkovCells] = {};
    ASSERT_EQ(readModel(text, cells), "") << t;
    double want = strtod(t, nullptr);
    for (int i = 336; i < kMarkovCells; i++) {
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(cells[i])) << t;
        EXPECT_EQ(std::signbit(cells[i]), std::signbit(want)) << t;
      } else {
        EXPECT_EQ(cells[i], want) << t;
        EXPECT_EQ(std::signbit(cells[i]), std::signbit(want)) << t;
      }
    }
  }
}

TEST(BgFileHostile, InfiniteCellsOfTheWriterReadBack) {
  // A row without counts is written as infinities (an empty input gives a
  // whole model of them); the reader takes them back as they were.
  double bg[kMarkovCells];
  for (int i = 0; i < kMarkovCells; i++) bg[i] = i % 3 ? -0.5 : INFINITY;
  std::string text = modelText(bg);
  double cells[kMarkovCells] = {};
  ASSERT_EQ(readModel(text, cells), "");
  for (int i = 0; i < kMarkovCells; i++) EXPECT_EQ(cells[i], bg[i]) << i;
}
