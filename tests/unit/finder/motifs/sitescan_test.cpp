// Site p-values against enumeration of every word, and the scanner against
// scoring every window in full.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sitescan.h"

// Uniform in [0, 1) from the engine's bits (the standard distributions
// differ between libraries).
static double unit(std::mt19937_64 &g) { return (double)(g() >> 11) * 0x1p-53; }

static std::vector<ProbColumn> randomMotif(std::mt19937_64 &g, int width) {
  std::vector<ProbColumn> p((size_t)width);
  for (ProbColumn &c : p) {
    double sum = 0;
    for (double &x : c) sum += x = pow(unit(g), 3) + 0.001;  // mostly one strong base
    for (double &x : c) x /= sum;
  }
  return p;
}

TEST(SitePValue, TailsMatchEveryWordOfWidthSix) {
  std::mt19937_64 g(17);
  const std::array<double, 4> f = {0.3, 0.2, 0.2, 0.3};
  for (int trial = 0; trial < 5; trial++) {
    ScoreMatrix m = makeScoreMatrix(randomMotif(g, 6), f);
    std::vector<int32_t> steps(4096);
    std::vector<double> llr(4096), prob(4096);
    for (int w = 0; w < 4096; w++) {
      uint8_t codes[6];
      prob[(size_t)w] = 1;
      for (int i = 0; i < 6; i++) {
        codes[i] = (uint8_t)((w >> (2 * (5 - i))) & 3);
        prob[(size_t)w] *= f[codes[i]];
      }
      steps[(size_t)w] = windowSteps(m, codes);
      llr[(size_t)w] = windowScore(m, codes);
    }
    for (int w = 0; w < 4096; w++) {
      double exactSteps = 0, exactScore = 0;
      for (int v = 0; v < 4096; v++) {
        if (steps[(size_t)v] >= steps[(size_t)w]) exactSteps += prob[(size_t)v];
        if (llr[(size_t)v] >= llr[(size_t)w] - 1e-12) exactScore += prob[(size_t)v];
      }
      double got = stepsPValue(m, steps[(size_t)w]);
      // The distribution of the rounded score is exact...
      ASSERT_NEAR(got, exactSteps, 1e-12 * exactSteps + 1e-300) << "word " << w;
      // ... and rounding moves a p-value by well under a factor of 1.1.
      ASSERT_LT(got / exactScore, 1.1) << "word " << w;
      ASSERT_GT(got / exactScore, 1 / 1.1) << "word " << w;
    }
    // The threshold is the lowest score whose p-value is below the cut.
    int32_t t = stepsThreshold(m, 1e-3);
    EXPECT_LT(stepsPValue(m, t), 1e-3);
    EXPECT_GE(stepsPValue(m, t - 1), 1e-3);
  }
}

static uint8_t code(char c) { return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : c == 'T' ? 3 : 4; }

// Every window of every matrix scored in full: what the scanner must find.
static std::vector<ScanHit> everyWindow(const ScanSet &set, const std::vector<uint8_t> &codes, int64_t starts) {
  std::vector<ScanHit> hits;
  for (int64_t i = 0; i < starts; i++)
    for (size_t j = 0; j < set.mats.size(); j++) {
      const ScoreMatrix &m = set.mats[j];
      if (i + m.width > (int64_t)codes.size()) continue;
      bool other = false;
      for (int k = 0; k < m.width; k++) other = other || codes[(size_t)(i + k)] > 3;
      if (other) continue;
      int32_t s = windowSteps(m, codes.data() + i);
      if (s >= set.threshold[j]) hits.push_back({i, (int32_t)j, s});
    }
  return hits;
}

TEST(SiteScan, FindsWhatScoringEveryWindowFinds) {
  std::mt19937_64 g(5);
  const std::array<double, 4> f = {0.3, 0.2, 0.2, 0.3};
  // Widths below, at and above the lookup's prefix, and more than 64
  // matrices (two groups of the lookup table).
  std::vector<MotifMatrix> motifs;
  for (int k = 0; k < 35; k++) motifs.push_back({"m" + std::to_string(k), "", randomMotif(g, 3 + k % 14)});
  ScanSet set = makeScanSet(motifs, f, 2e-3);
  for (int trial = 0; trial < 4; trial++) {
    std::vector<uint8_t> codes(1500 + (size_t)trial * 7);
    for (uint8_t &c : codes) c = (uint8_t)(unit(g) < 0.01 ? 4 : g() % 4);  // a few N
    int64_t starts = trial % 2 ? (int64_t)codes.size() : (int64_t)codes.size() - 20;
    std::vector<ScanHit> got;
    scanCodes(set, codes.data(), (int64_t)codes.size(), starts, &got);
    std::vector<ScanHit> want = everyWindow(set, codes, starts);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); k++) {
      EXPECT_EQ(got[k].start, want[k].start);
      EXPECT_EQ(got[k].matrix, want[k].matrix);
      EXPECT_EQ(got[k].steps, want[k].steps);
    }
  }
}

// Without the lookup tables (short inputs), every window in full: the same
// hits in the same order as with them.
TEST(SiteScan, WithoutTablesSameHitsAsWithThem) {
  std::mt19937_64 g(9);
  const std::array<double, 4> f = {0.2, 0.3, 0.3, 0.2};
  std::vector<MotifMatrix> motifs;
  for (int k = 0; k < 50; k++) motifs.push_back({"m" + std::to_string(k), "", randomMotif(g, 4 + k % 20)});
  ScanSet tables = makeScanSet(motifs, f, 5e-3, 3);
  ScanSet plain = makeScanMatrices(motifs, f, 5e-3, 2);
  ASSERT_TRUE(plain.firstHalf.empty());
  ASSERT_FALSE(tables.firstHalf.empty());
  EXPECT_EQ(plain.threshold, tables.threshold);
  for (int trial = 0; trial < 3; trial++) {
    std::vector<uint8_t> codes(900 + (size_t)trial * 13);
    for (uint8_t &c : codes) c = (uint8_t)(unit(g) < 0.02 ? 4 : g() % 4);
    int64_t starts = (int64_t)codes.size() - 10 * trial;
    std::vector<ScanHit> a, b;
    scanCodes(tables, codes.data(), (int64_t)codes.size(), starts, &a);
    scanCodes(plain, codes.data(), (int64_t)codes.size(), starts, &b);
    std::vector<ScanHit> want = everyWindow(plain, codes, starts);
    ASSERT_GT(want.size(), 10u);
    ASSERT_EQ(a.size(), want.size());
    ASSERT_EQ(b.size(), want.size());
    for (size_t k = 0; k < want.size(); k++) {
      EXPECT_TRUE(a[k].start == want[k].start && a[k].matrix == want[k].matrix && a[k].steps == want[k].steps);
      EXPECT_TRUE(b[k].start == want[k].start && b[k].matrix == want[k].matrix && b[k].steps == want[k].steps);
    }
  }
}

TEST(SiteScan, PlantedSitesFoundOnBothStrands) {
  // A sharp width-8 motif for TTGACGCA; its reverse complement is TGCGTCAA.
  std::vector<ProbColumn> p;
  for (char c : std::string("TTGACGCA")) {
    ProbColumn col = {0.01, 0.01, 0.01, 0.01};
    col[code(c)] = 0.97;
    p.push_back(col);
  }
  ScanSet set = makeScanSet({{"m", "", p}}, {0.25, 0.25, 0.25, 0.25}, 1e-4);
  std::string text(200, 'A');
  for (size_t i = 0; i < text.size(); i += 3) text[i] = 'C';
  text.replace(20, 8, "TTGACGCA");   // forward, bases 21..28 from 1
  text.replace(150, 8, "TGCGTCAA");  // reverse strand, bases 151..158
  std::vector<uint8_t> codes;
  for (char c : text) codes.push_back(code(c));
  std::vector<ScanHit> hits;
  scanCodes(set, codes.data(), (int64_t)codes.size(), (int64_t)codes.size(), &hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].start, 20);
  EXPECT_EQ(hits[0].matrix, 0);  // forward
  EXPECT_EQ(hits[1].start, 150);
  EXPECT_EQ(hits[1].matrix, 1);  // reverse complement
}
