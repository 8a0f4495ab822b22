// The one-scan line reader against the plain definition: the portable and
// the AVX2 scans, at every length and place around the vector widths.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "linescan.h"

// Gives the index of the first candidate in s[from..n), or n when there is none. It shares
// isCandidate with the test above all else, so the next test pins that predicate on its own.
static size_t plainCandidate(const std::string &s, size_t from, size_t n) {
  for (size_t i = from; i < n; i++)
    if (isCandidate((unsigned char)s[i])) return i;
  return n;
}

TEST(LineScan, CandidatesHoldEveryByteThatMatters) {
  for (int b = 0; b < 256; b++) {
    // One direction only: isCandidate may accept more bytes than these, but missing one would let
    // a scan run past it.
    bool needed = b == 0 || b == '\t' || b == '\n' || (b >= '0' && b <= '9');
    if (needed) {
      EXPECT_TRUE(isCandidate((unsigned char)b)) << b;
    }
  }
  // ... and none of the letters of a sequence line, nor CR.
  for (char c : std::string("ACGTNacgtnRYKMSWBDHV-.\r"))
    EXPECT_FALSE(isCandidate((unsigned char)c)) << c;
}

TEST(LineScan, BothScansFindTheFirstCandidate) {
  std::mt19937_64 g(11);
  std::string s(300, 'A');
  for (char &c : s) c = "ACGTacgtN\r"[g() % 10];
  // When at equals n nothing is planted, so the scans must return n.
  for (size_t n = 0; n <= 300; n++)
    for (size_t at = 0; at <= n; at += (at < 140 ? 1 : 17)) {
      std::string t = s;
      // The literal is split so that \0 and 7 stay two characters instead of one octal escape.
      if (at < n) t[at] = "\n\t\0" "7:*!"[g() % 7];
      // A random start may lie past the planted byte, and then the answer is n again.
      size_t from = g() % 3 == 0 ? g() % (n + 1) : 0;
      size_t want = plainCandidate(t, from, n);
      ASSERT_EQ(nextCandidatePortable(t.data(), from, n), want) << n << " " << at << " " << from;
      ASSERT_EQ(nextCandidate(t.data(), from, n), want) << n << " " << at << " " << from;
    }
}

// The line at s[0..n) read byte by byte.
static LineScan plainScan(const std::string &s, size_t n) {
  size_t end = s.find('\n');
  if (end == std::string::npos || end > n) end = n;
  // A NUL ends the text but not the line, so textEnd can be less than end.
  size_t textEnd = std::min(end, strnlen(s.data(), end));
  size_t mark = textEnd;
  for (size_t i = 0; i < textEnd; i++)
    if (s[i] == '\t' || (s[i] >= '0' && s[i] <= '9')) {
      mark = i;
      break;
    }
  return {end, textEnd, mark};
}

TEST(LineScan, LinesOfEveryShape) {
  std::mt19937_64 g(12);
  for (int round = 0; round < 20000; round++) {
    size_t n = g() % (round % 10 == 0 ? 2000 : 150);
    std::string s(n, 'A');
    // Eighteen characters are written out; k = 19 also draws the literal's closing NUL.
    const char *alphabet = round % 3 ? "ACGTN" : "ACGT \t\r\n\0" "09:(*x\x01\x1a\xe9";
    size_t k = round % 3 ? 5 : 19;
    for (char &c : s) c = g() % 40 ? "ACGT"[g() % 4] : alphabet[g() % k];
    LineScan want = plainScan(s, n), got = scanLine(s.data(), n);
    ASSERT_EQ(got.end, want.end) << round;
    ASSERT_EQ(got.textEnd, want.textEnd) << round;
    ASSERT_EQ(got.tabOrDigit, want.tabOrDigit) << round;
  }
}
