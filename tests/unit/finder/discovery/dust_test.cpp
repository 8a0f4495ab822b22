#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dust.h"

namespace {

// Bases from a fixed seed, mapped from the engine's top bits (the standard
// distributions are not fully specified).
std::vector<uint8_t> randomCodes(std::mt19937_64 &rng, int n) {
  std::vector<uint8_t> c((size_t)n);
  for (uint8_t &x : c) x = (uint8_t)(rng() >> 62);
  return c;
}

std::vector<uint8_t> codesOf(const std::string &s) {
  std::vector<uint8_t> c;
  for (char ch : s) c.push_back(ch == 'A' ? 0 : ch == 'C' ? 1 : ch == 'G' ? 2 : ch == 'T' ? 3 : 4);
  return c;
}

std::string repeat(const std::string &unit, int bases) {
  std::string s;
  while ((int)s.size() < bases) s += unit;
  return s.substr(0, (size_t)bases);
}

// The rule read plainly: every window scored from scratch; each one above
// the threshold has its best interval, sought among all, masked.
double score(const std::vector<uint8_t> &c, int a, int b) {  // triplets a .. b
  int counts[64] = {};
  int64_t sum = 0;
  for (int j = a; j <= b; j++) {
    if (c[j] > 3 || c[j + 1] > 3 || c[j + 2] > 3) continue;
    sum += counts[c[j] * 16 + c[j + 1] * 4 + c[j + 2]]++;
  }
  return (double)sum / (double)(b - a);
}

std::vector<uint8_t> plainMask(const std::vector<uint8_t> &c, double t, int window, int run) {
  int len = (int)c.size();
  std::vector<uint8_t> m(c.size(), 0);
  for (int i = 0; i < len; i++) {
    int j = i;
    while (j < len && c[i] < 4 && c[j] == c[i]) j++;
    if (j - i >= run)
      for (int k = i; k < j; k++) m[k] = 1;
  }
  int l = std::min(window, len) - 2;
  if (l < 2) return m;
  for (int s = 0; s + l <= len - 2; s++) {
    if (!(score(c, s, s + l - 1) > t)) continue;
    double best = -1;
    int from = 0, to = 0;
    for (int a = s; a < s + l - 1; a++)
      for (int b = a + 1; b <= s + l - 1; b++)
        if (score(c, a, b) > best) {
          best = score(c, a, b);
          from = a;
          to = b;
        }
    if (best > t)
      for (int k = from; k <= to + 2; k++) m[k] = 1;
  }
  return m;
}

// Flanks that hold no run of one base and no repeat: random bases, each
// unlike the one before.
std::string flank(std::mt19937_64 &rng, int n, char avoid) {
  std::string s;
  char prev = avoid;
  while ((int)s.size() < n) {
    char b = "ACGT"[rng() >> 62];
    if (b == prev) continue;
    s += b;
    prev = b;
  }
  return s;
}

}  // namespace

// Generated stretches amid random flanks: which bases are masked.
TEST(Dust, Stretches) {
  struct {
    const char *what;
    std::string stretch;
    bool masked;
  } cases[] = {
      {"(GT)32", repeat("GT", 64), true},
      {"(GT)20", repeat("GT", 40), true},
      {"(GT)15", repeat("GT", 30), false},
      {"(CAA)20", repeat("CAA", 60), true},
      {"(GGAA)20", repeat("GGAA", 80), true},
      {"(GGAA)12", repeat("GGAA", 48), false},  // four triplets: too few copies in a window
      {"C12", repeat("C", 12), true},
      {"C11", repeat("C", 11), false},
      {"A30", repeat("A", 30), true},
      {"C6 N C6", repeat("C", 6) + "N" + repeat("C", 6), false},
      {"a motif", "TTGACGCATGCAAATTCCGG", false},
  };
  std::mt19937_64 rng(11);
  for (auto &c : cases) {
    std::string left = flank(rng, 100, c.stretch.front()), right = flank(rng, 100, c.stretch.back());
    // The flanks' ends must not extend the stretch.
    std::vector<uint8_t> codes = codesOf(left + c.stretch + right);
    std::vector<uint8_t> m = dustMask(codes.data(), (int)codes.size());
    ASSERT_EQ(m.size(), codes.size());
    int first = 100, last = 100 + (int)c.stretch.size();  // the stretch's bases
    int inside = 0, outside = 0;
    for (int i = 0; i < (int)m.size(); i++) {
      bool near = i >= first - 3 && i < last + 3;  // a base or two of a flank may fit the repeat
      if (i >= first && i < last) inside += m[i];
      else if (!near) outside += m[i];
    }
    EXPECT_EQ(outside, 0) << c.what << ": flank bases masked";
    if (c.masked)
      EXPECT_EQ(inside, last - first - (c.stretch.find('N') != std::string::npos)) << c.what;
    else
      EXPECT_EQ(inside, 0) << c.what;
  }
}

TEST(Dust, RandomBasesStayUnmasked) {
  std::mt19937_64 rng(5);
  int64_t masked = 0, bases = 0;
  for (int k = 0; k < 200; k++) {
    std::vector<uint8_t> c = randomCodes(rng, 500);
    masked += maskedBases(dustMask(c.data(), (int)c.size()));
    bases += 500;
  }
  EXPECT_EQ(bases, 100000);
  EXPECT_EQ(masked, 0);
}

TEST(Dust, ShortSequencesAndOtherLetters) {
  for (int len = 0; len <= 3; len++) {
    std::vector<uint8_t> c((size_t)len, 1);
    std::vector<uint8_t> m = dustMask(c.data(), len);
    EXPECT_EQ((int)m.size(), len);
    EXPECT_EQ(maskedBases(m), 0);
  }
  // A sequence shorter than a window is one window: a repeat of 40 bases
  // alone is masked whole.
  std::vector<uint8_t> gt = codesOf(repeat("GT", 40));
  EXPECT_EQ(maskedBases(dustMask(gt.data(), 40)), 40);
  // Letters that are no base (code 4) form no triplet: a sequence of them is
  // not a repeat.
  std::vector<uint8_t> n(200, 4);
  EXPECT_EQ(maskedBases(dustMask(n.data(), 200)), 0);
  // The threshold, window and run length are the caller's.
  std::vector<uint8_t> c8 = codesOf("ACGT" + repeat("C", 8) + "ACGT");
  EXPECT_EQ(maskedBases(dustMask(c8.data(), 16)), 0);
  EXPECT_EQ(maskedBases(dustMask(c8.data(), 16, kDustThreshold, kDustWindow, 8)), 8);
}

// Against the plain rule (every high window's best interval): the same
// bases but for a few at the edges of long imperfect repeats, never one the
// plain rule leaves.
TEST(Dust, MatchesThePlainRule) {
  std::mt19937_64 rng(3);
  const char *units[] = {"GT", "CAA", "C", "AAAG", "GGAA", "CACACT"};
  int64_t plain = 0, fast = 0;
  for (int k = 0; k < 60; k++) {
    std::vector<uint8_t> c = randomCodes(rng, 120 + (int)(rng() % 300));
    // One or two repeats, with changes, somewhere in it.
    for (int r = 0; r < 1 + (int)(k % 2); r++) {
      std::vector<uint8_t> rep = codesOf(repeat(units[rng() % 6], 20 + (int)(rng() % 100)));
      for (uint8_t &x : rep)
        if (rng() % 100 < 6) x = (uint8_t)(rng() >> 62);
      size_t at = rng() % (c.size() - std::min(rep.size(), c.size() - 1));
      for (size_t j = 0; j < rep.size() && at + j < c.size(); j++) c[at + j] = rep[j];
    }
    if (k % 5 == 0) c[rng() % c.size()] = 4;
    std::vector<uint8_t> want = plainMask(c, kDustThreshold, kDustWindow, kHomopolymerRun);
    std::vector<uint8_t> got = dustMask(c.data(), (int)c.size());
    for (size_t i = 0; i < c.size(); i++) ASSERT_LE(got[i], want[i]) << "case " << k << " base " << i;
    plain += maskedBases(want);
    fast += maskedBases(got);
  }
  EXPECT_GT(plain, 2000);
  EXPECT_GE(fast, plain - plain / 100);
}
