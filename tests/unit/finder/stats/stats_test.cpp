// The motif statistics: the Fisher tail, the shuffle, window scores from
// the chunk tables, the similarity of matrices and their grouping, and the
// counts of candidateStats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fisher.h"
#include "hitscan.h"
#include "shuffle.h"
#include "significance.h"
#include "similarity.h"

namespace {

// ---- Fisher tail ----------------------------------------------------------

TEST(FisherTail, MatchesHandWorkedValues) {
  struct Case {
    int a, n, c, m;
    double p;
  };
  // P(X >= a) with a + c sites among n positives and m controls, worked out
  // from the hypergeometric terms C(a+c, x) C(n+m-a-c, n-x) / C(n+m, n).
  const Case cases[] = {
      {2, 2, 0, 2, 1.0 / 6},           // both positives, no control: 1 / C(4,2)
      {2, 3, 1, 3, 10.0 / 20},         // (C(3,2)C(3,1) + C(3,3)) / C(6,3)
      {1, 3, 1, 3, 1 - 4.0 / 20},      // 1 - P(X = 0) = 1 - C(4,3) / C(6,3)
      {3, 3, 0, 7, 1.0 / 120},         // 1 / C(10,3)
      {1, 5, 9, 5, 1.0},               // every control a hit: the tail from 1 is certain
      {0, 4, 2, 4, 1.0},               // no hit: p = 1
  };
  for (const Case &t : cases)
    EXPECT_NEAR(log10FisherUpper(t.a, t.n, t.c, t.m), log10(t.p), 1e-12)
        << t.a << " " << t.n << " " << t.c << " " << t.m;
}

// With as many controls as positives and as many hits in each, X is
// symmetric about a, so P(X >= a) = (1 + P(X = a)) / 2.
TEST(FisherTail, SymmetricCaseIsHalfAndHalfTheMiddle) {
  double pMiddle = 36.0 / 70;  // C(4,2) C(4,2) / C(8,4)
  EXPECT_NEAR(log10FisherUpper(2, 4, 2, 4), log10((1 + pMiddle) / 2), 1e-12);
}

// Far beyond what a double holds: all 500 positives and no control hit,
// p = 1 / C(1000, 500), about 10^-299.4; and 10^-600 below.
TEST(FisherTail, DoesNotUnderflow) {
  double logChoose = 0;  // log10 C(1000, 500) as a sum of logarithms
  for (int k = 1; k <= 500; k++) logChoose += log10((500.0 + k) / k);
  EXPECT_NEAR(log10FisherUpper(500, 500, 0, 500), -logChoose, 1e-9);
  double deep = log10FisherUpper(9000, 100000, 70, 20000);
  EXPECT_TRUE(std::isfinite(deep));
  EXPECT_LT(deep, -500);
}

// The threshold search skips a sum where its first term is no better than
// the best so far: exact only if the floor never exceeds the whole tail as
// computed. Every a over a grid of sizes, and the one-term tails equal.
TEST(FisherTail, FloorNeverAboveTheTail) {
  for (int64_t n : {1, 7, 40, 500, 80000})
    for (int64_t m : {1, 9, 300, 16000}) {
      std::vector<double> lf = logFactorials(n + m);
      for (int64_t c : {(int64_t)0, (int64_t)1, m / 3, m}) {
        int64_t step = n > 100 ? n / 37 : 1;
        for (int64_t a = 0; a <= n; a += step) {
          double floor = log10FisherFloor(lf, a, n, c, m), tail = log10FisherUpper(a, n, c, m);
          EXPECT_LE(floor, tail) << a << " " << n << " " << c << " " << m;
          if (a == n || c == 0) {
            EXPECT_NEAR(floor, tail, 1e-9 + 1e-12 * -tail) << a << " " << n << " " << m;
          }
        }
      }
    }
}

// ---- the shuffle ----------------------------------------------------------

std::map<std::string, int> wordCounts(const std::vector<uint8_t> &s, int k) {
  std::map<std::string, int> n;
  for (size_t i = 0; i + k <= s.size(); i++) n[std::string(s.begin() + (long)i, s.begin() + (long)i + k)]++;
  return n;
}

TEST(KletShuffle, KeepsEveryWordCountAndBothEnds) {
  std::mt19937_64 rng(11);
  for (int k = 1; k <= kMaxShuffleOrder; k++)
    for (int len : {0, 1, k, k + 1, k + 2, 40, 300}) {
      std::vector<uint8_t> in((size_t)len), out((size_t)len);
      // Mostly bases, now and then another letter (code 4), in runs.
      for (uint8_t &c : in) c = (uint8_t)(rng() % 23 == 0 ? 4 : rng() % 4);
      RandomStream r = controlStream(5, (uint64_t)len, (uint64_t)k);
      kletShuffle(in.data(), len, k, &r, out.data());
      EXPECT_EQ(wordCounts(out, k), wordCounts(in, k)) << "k " << k << " len " << len;
      if (len >= k - 1 && k > 1) {
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + (k - 1), out.begin())) << k << " " << len;
        EXPECT_TRUE(std::equal(in.end() - (k - 1), in.end(), out.end() - (k - 1))) << k << " " << len;
      }
    }
}

TEST(KletShuffle, ChangesALongSequence) {
  std::vector<uint8_t> in(200), out(200);
  std::mt19937_64 rng(3);
  for (uint8_t &c : in) c = (uint8_t)(rng() % 4);
  RandomStream r = controlStream(1, 0, 0);
  kletShuffle(in.data(), 200, 3, &r, out.data());
  EXPECT_NE(in, out);
}

// Every arrangement with the same doublet counts and ends must come out
// equally often: the ones of "ACAGACTAC", counted by enumeration.
TEST(KletShuffle, IsUniformOnATinyCase) {
  const std::string text = "ACAGACTAC";
  auto codes = [](const std::string &s) {
    std::vector<uint8_t> c;
    for (char x : s) c.push_back((uint8_t)std::string("ACGT").find(x));
    return c;
  };
  std::vector<uint8_t> in = codes(text);
  const int k = 2;
  std::map<std::string, int> seen;
  std::string sorted = text;
  std::sort(sorted.begin(), sorted.end());
  do {
    std::vector<uint8_t> c = codes(sorted);
    if (c.front() == in.front() && wordCounts(c, k) == wordCounts(in, k)) seen[sorted] = 0;
  } while (std::next_permutation(sorted.begin(), sorted.end()));
  ASSERT_GE(seen.size(), 4u);
  const int draws = 40000;
  std::vector<uint8_t> out(in.size());
  for (int d = 0; d < draws; d++) {
    RandomStream r = controlStream(99, 0, (uint64_t)d);
    kletShuffle(in.data(), (int64_t)in.size(), k, &r, out.data());
    std::string s;
    for (uint8_t c : out) s += "ACGT"[c];
    ASSERT_TRUE(seen.count(s)) << s << " is not an arrangement of " << text;
    seen[s]++;
  }
  double expected = (double)draws / (double)seen.size();
  double sd = sqrt(expected * (1 - 1.0 / (double)seen.size()));
  for (const auto &e : seen) EXPECT_NEAR(e.second, expected, 5 * sd) << e.first;
}

TEST(RandomStream, UniformBelowStaysInRangeAndStreamsDiffer) {
  RandomStream r = controlStream(1, 2, 3);
  for (uint64_t n : {1ull, 2ull, 3ull, 1000ull, 1ull << 63})
    for (int i = 0; i < 100; i++) EXPECT_LT(uniformBelow(&r, n), n);
  RandomStream a = controlStream(1, 2, 3), b = controlStream(1, 3, 2), c = controlStream(2, 2, 3);
  uint64_t x = nextBits(&a);
  EXPECT_NE(x, nextBits(&b));
  EXPECT_NE(x, nextBits(&c));
}

// ---- window scores --------------------------------------------------------

ColumnProbs randomMatrix(std::mt19937_64 &rng, int width) {
  ColumnProbs p((size_t)width);
  std::uniform_real_distribution<double> u(0.02, 1.0);
  for (auto &col : p) {
    double sum = 0;
    for (double &x : col) sum += x = u(rng);
    for (double &x : col) x /= sum;
  }
  return p;
}

// The score of a window by the definition: log2 odds of each letter, the
// reverse strand with the reverse-complement matrix; minus infinity when the
// window holds another letter.
double plainScore(const ColumnProbs &p, const std::array<double, 4> &bg, const uint8_t *w, bool forward) {
  int width = (int)p.size();
  double s = 0;
  for (int i = 0; i < width; i++) {
    if (w[i] > 3) return -INFINITY;
    s += forward ? log2(p[(size_t)i][w[i]] / bg[w[i]])
                 : log2(p[(size_t)(width - 1 - i)][3 - w[i]] / bg[3 - w[i]]);
  }
  return s;
}

TEST(WindowScores, ChunkTablesAgreeWithTheDefinition) {
  std::mt19937_64 rng(7);
  const std::array<double, 4> bg = {0.3, 0.2, 0.2, 0.3};
  for (int width : {4, 5, 6, 9, 10, 11, 15, 24, 25}) {
    ColumnProbs p = randomMatrix(rng, width);
    WindowScorer s = makeScorer(p, bg);
    for (int len : {width - 1, width, width + 1, 60}) {
      std::vector<uint8_t> seq((size_t)std::max(len, 0));
      for (uint8_t &c : seq) c = (uint8_t)(rng() % 17 == 0 ? 4 : rng() % 4);
      std::vector<uint16_t> codes(seq.size());
      chunkCodes(seq.data(), len, s.k, codes.data());
      double best = -INFINITY;
      for (int j = 0; j + width <= len; j++)
        for (bool fwd : {true, false}) {
          double want = plainScore(p, bg, seq.data() + j, fwd);
          best = std::max(best, want);
          double got = windowScore(s, seq.data(), j, fwd);
          if (std::isinf(want))
            EXPECT_TRUE(std::isinf(got) && got < 0);
          else
            EXPECT_NEAR(got, want, 1e-9) << "width " << width << " at " << j;
        }
      // The best window, found by the early-stopping scan at thresholds
      // around it.
      // (No window without another letter: none reaches any threshold.)
      for (double d : {-1.0, -1e-7, 1e-7, 1.0}) {
        double least = std::isinf(best) ? -100 : best + d;
        EXPECT_EQ(hasSiteAtLeast(s, codes.data(), len, least), !std::isinf(best) && d < 0)
            << "width " << width << " len " << len << " d " << d;
      }
    }
  }
}

TEST(WindowScores, BackgroundIsStrandSymmetricWithOneAdded) {
  std::array<double, 4> f = symmetricBackground({9, 1, 3, 5});
  // (9 + 1 + 5 + 1) / 2 = 8 for A and T, (1 + 1 + 3 + 1) / 2 = 3 for C and G.
  EXPECT_DOUBLE_EQ(f[0], 8.0 / 22);
  EXPECT_DOUBLE_EQ(f[3], 8.0 / 22);
  EXPECT_DOUBLE_EQ(f[1], 3.0 / 22);
  EXPECT_DOUBLE_EQ(f[2], 3.0 / 22);
}

// ---- similarity and groups ------------------------------------------------

ColumnProbs pure(const std::string &word, double strength = 0.85) {
  ColumnProbs p;
  for (char c : word) {
    std::array<double, 4> col;
    col.fill((1 - strength) / 3);
    col[std::string("ACGT").find(c)] = strength;
    p.push_back(col);
  }
  return p;
}

ColumnProbs reverseComplementOf(const ColumnProbs &p) {
  ColumnProbs r(p.size());
  for (size_t i = 0; i < p.size(); i++)
    for (int b = 0; b < 4; b++) r[i][(size_t)b] = p[p.size() - 1 - i][(size_t)(3 - b)];
  return r;
}

TEST(Similarity, ReverseComplementAndShiftedCopiesAreTheSameMotif) {
  ColumnProbs a = pure("TACGGATTCA");
  EXPECT_NEAR(motifSimilarity(a, a), 1, 1e-12);
  EXPECT_NEAR(motifSimilarity(a, reverseComplementOf(a)), 1, 1e-12);
  // Shifted by two, two other columns at the end: the overlap of 8 matches.
  EXPECT_NEAR(motifSimilarity(a, pure("CGGATTCAGG")), 1, 1e-12);
  // A shift that leaves an overlap below max(4, 10 - 3) = 7 is not tried.
  EXPECT_LT(motifSimilarity(a, pure("ATTCAGGGGG")), kSameMotif);
  EXPECT_LT(motifSimilarity(a, pure("GGCCAAGTTG")), kSameMotif);
}

TEST(Similarity, ConstantColumnsCountZero) {
  std::array<double, 4> flat = {0.25, 0.25, 0.25, 0.25}, peak = {0.7, 0.1, 0.1, 0.1};
  EXPECT_EQ(columnCorrelation(flat, peak), 0);
  EXPECT_EQ(columnCorrelation(flat, flat), 0);
  EXPECT_NEAR(columnCorrelation(peak, peak), 1, 1e-12);
}

TEST(Grouping, JoinsTheMostAlikeRepresentative) {
  ColumnProbs a = pure("TACGGATTCA"), b = pure("GGCCAAGTTG");
  std::vector<ColumnProbs> inOrder = {a, b, reverseComplementOf(a), pure("CGGATTCAGG"),
                                      reverseComplementOf(b), pure("CTCTCTCTCT")};
  EXPECT_EQ(groupMotifs(inOrder), (std::vector<int>{1, 2, 1, 1, 2, 3}));
}

// ---- counts ---------------------------------------------------------------

TEST(CandidateStats, CountsSitesAndDoesNotDependOnThreads) {
  std::mt19937_64 rng(21);
  const std::string word = "TACGGATTCA";
  std::vector<std::vector<uint8_t>> seqs(300);
  for (size_t q = 0; q < seqs.size(); q++) {
    seqs[q].resize(120);
    for (uint8_t &c : seqs[q]) c = (uint8_t)(rng() % 4);
    if (q % 3 == 0)  // a site in a third of them, on either strand
      for (int i = 0; i < 10; i++) {
        uint8_t b = (uint8_t)std::string("ACGT").find(word[(size_t)i]);
        if (q % 2) seqs[q][(size_t)(50 + i)] = b;
        else seqs[q][(size_t)(59 - i)] = (uint8_t)(3 - b);
      }
  }
  CodeSeqs pos;
  for (auto &s : seqs) {
    pos.codes.push_back(s.data());
    pos.lens.push_back((int)s.size());
  }
  CandidateInput planted{pure(word, 0.7), {{seqs[3].data(), 50, true}}};
  CandidateInput other{pure("GGGGCCCCGG", 0.7), {{seqs[1].data(), 10, true}}};
  std::vector<CandidateInput> cands = {planted, other};
  StatsResult one = candidateStats(cands, pos, nullptr, {5, 3, 20000, 1});
  StatsResult many = candidateStats(cands, pos, nullptr, {5, 3, 20000, 8});
  EXPECT_EQ(one.positives, 300);
  EXPECT_EQ(one.controls, 4 * 300);  // ceil(1000 / 300) copies of each
  EXPECT_EQ(one.copies, 4);
  for (size_t c = 0; c < cands.size(); c++) {
    EXPECT_EQ(one.cands[c].hits, many.cands[c].hits);
    EXPECT_EQ(one.cands[c].controlHits, many.cands[c].controlHits);
    EXPECT_EQ(one.cands[c].log10p, many.cands[c].log10p);
  }
  // The planted word's threshold is its own perfect site: every planted
  // sequence reaches it, the shuffles almost never.
  EXPECT_GE(one.cands[0].hits, 100);
  EXPECT_LT(one.cands[0].controlHits, 10);
  EXPECT_LT(one.cands[0].log10p, -50);
  // Fewer controls than the copies would make: copies from positives
  // spread over the set, one each.
  StatsResult capped = candidateStats(cands, pos, nullptr, {5, 3, 150, 4});
  EXPECT_EQ(capped.controls, 150);
  EXPECT_EQ(capped.copies, 1);
}

TEST(CandidateStats, OrderIsByEThenByRank) {
  EXPECT_EQ(orderBySignificance({-3, -5, -3, 0}, {1, 2, 3, 4}), (std::vector<int>{1, 0, 2, 3}));
  EXPECT_EQ(orderBySignificance({-3, -3}, {2, 1}), (std::vector<int>{1, 0}));
}

}  // namespace
