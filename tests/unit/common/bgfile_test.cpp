/*
 * Checks the text form of the background model in both directions. modelText turns an array of
 * kMarkovCells doubles into text, and readBgFreq parses such text back from a stream that
 * textStream prepares. The tests pin the written layout, the freedom of spacing and number form on
 * reading, and the message for unusable input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bgfile.h"
#include "encoding.h"
#include "fatal_throw.h"
#include "test_files.h"

// Without the rewind the reader would start at the end of the text just written.
static FILE *textStream(const std::string &s) {
  FILE *f = tmpfile();
  fwrite(s.data(), 1, s.size(), f);
  rewind(f);
  return f;
}

TEST(PrintBg, Layout) {
  double bg[kMarkovCells];
  // Each value encodes its own index, so a misplaced cell shows up in the text.
  for (int i = 0; i < kMarkovCells; i++) bg[i] = -0.001 * i;
  bg[0] = bg[1] = bg[2] = bg[3] = std::log(0.25);
  std::string s = modelText(bg);
  // Four numbers of nine characters, each followed by a space, and the newline make 41.
  EXPECT_EQ(s.substr(0, 41), "-1.386294 -1.386294 -1.386294 -1.386294 \n");
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 85);
  // Line 3 holds cells 8..11; line 85 cells 336..339.
  size_t l3 = s.find('\n', s.find('\n') + 1) + 1;
  EXPECT_EQ(s.substr(l3, s.find('\n', l3) - l3 + 1), "-0.008000 -0.009000 -0.010000 -0.011000 \n");
  EXPECT_EQ(s.substr(s.size() - 41), "-0.336000 -0.337000 -0.338000 -0.339000 \n");
}

TEST(ReadBgFreq, RoundTripAndLayouts) {
  double bg[kMarkovCells];
  for (int i = 0; i < kMarkovCells; i++) bg[i] = -std::fmod(i * 0.7311, 9.0) - 1e-7 * i;
  std::string s = modelText(bg);
  std::string oneLine = s, spaced = s;
  for (char &c : oneLine) if (c == '\n') c = ' ';
  std::string tabbed;
  for (char c : s) tabbed += c == ' ' ? std::string("\t  ") : std::string(1, c);
  for (const std::string &text : {s, oneLine, tabbed}) {
    double got[kMarkovCells] = {};
    readBgFreq(textStream(text), got);
    // Six decimals are written, so rounding may move a value by half of 1e-6; the bound adds a
    // little slack.
    for (int i = 0; i < kMarkovCells; i++) EXPECT_NEAR(got[i], bg[i], 5.000001e-7) << i;
  }
}

TEST(ReadBgFreq, ExponentForm) {
  std::string text;
  for (int i = 0; i < kMarkovCells; i++) text += "-1.5e+00 ";
  double got[kMarkovCells] = {};
  readBgFreq(textStream(text), got);
  // The last cell shows that reading went all the way.
  EXPECT_EQ(got[339], -1.5);
}

TEST(ReadBgFreq, RefusesShortOrNonNumericFiles) {
  std::string base;
  for (int i = 0; i < 100; i++) base += "-1.0 ";
  std::string cases[] = {
      "",
      base,                                         // stops at the 26th row
      "A: 1; C: 1; G: 1; T: 1\n" + base,           // the builder's stdout
      std::string(300, ' '),                      // blanks only
  };
  for (const std::string &text : cases) {
    double got[kMarkovCells] = {};
    try {
      readBgFreq(textStream(text), got);
      FAIL() << "accepted: " << text.substr(0, 30);
    } catch (const FatalError &e) {
      EXPECT_STREQ(e.what(), "Background frequency file doesn't have right format.");
    }
  }
}
