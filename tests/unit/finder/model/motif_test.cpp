#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "finder_testutil.h"
#include "logcache.h"
#include "motif.h"

// The motifs the tests of this file make, freed at exit.
static Motifs made;

// Settings of a width-4 motif with the pseudocounts of an even background.
static Input evenInput(int width = 4) {
  Input in = defaultInput();
  in.width = width;
  for (double &p : in.pseudo) p = 0.75;
  in.pseudoSum = 3;
  return in;
}

static const uint8_t AAAA[4] = {0, 0, 0, 0};
static const uint8_t ACGT[4] = {0, 1, 2, 3};
static const uint8_t CCCC[4] = {1, 1, 1, 1};

// A sequence record over given codes of both strands (no window scores).
static Seq strands(uint8_t *fwd, uint8_t *rev, int len) {
  Seq s{};
  s.fwd = fwd;
  s.rev = rev;
  s.len = len;
  return s;
}

TEST(Motif, FreshAndCleared) {
  Motif *m = made.make(6);
  EXPECT_EQ(m->score, -1000);
  EXPECT_EQ(m->siteNum, 0);
  EXPECT_EQ(m->lastSiteNum, 0);
  EXPECT_EQ(m->bgSum, 0);
  EXPECT_EQ(m->head, nullptr);
  EXPECT_EQ(m->tail, nullptr);
  EXPECT_EQ(m->seeded, 0);
  for (const char *s : {m->con, m->rcon, m->deg, m->rdeg}) EXPECT_EQ(s[6], '\0');

  Input in = evenInput(6);
  uint8_t six[6] = {0, 1, 2, 3, 0, 1};
  Seq x = strands(six, six, 6);
  addAlign(&x, 1, six, -3, m);
  addSegment(m, six, 6, -3, 1);
  motifInfo(m, &in);
  m->lastSiteNum = 7;
  clearMotif(m, &in);
  EXPECT_EQ(m->score, 0);  // not -1000
  EXPECT_EQ(m->lastSiteNum, 7);
  EXPECT_EQ(m->siteNum, 0);
  EXPECT_EQ(m->bgSum, 0);
  EXPECT_EQ(m->head, nullptr);
  EXPECT_EQ(m->tail, nullptr);
  for (int i = 0; i < 6; i++)
    for (int b = 0; b < 4; b++) {
      EXPECT_EQ(m->cells[i][b].count, 0);
      EXPECT_EQ(m->cells[i][b].logp, 0);
    }
}

TEST(Motif, AddAlignAppendsAtTheTail) {
  uint8_t fwd[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  uint8_t rev[8] = {0, 0, 1, 2, 3, 0, 0, 0};
  Seq x = strands(fwd, rev, 8);
  Motif *m = made.make(4);
  addAlign(&x, 1, fwd, -1, m);
  EXPECT_EQ(m->head, m->tail);
  EXPECT_EQ(sitePos(m->head), 1);
  addAlign(&x, -2, rev + 1, -2, m);
  addAlign(&x, 5, fwd + 4, -3, m);
  addAlign(&x, -4, rev + 3, -4, m);
  EXPECT_EQ(sitePos(m->tail), -4);
  EXPECT_EQ(m->tail->next, nullptr);
  int want[4] = {1, -2, 5, -4};
  int n = 0;
  for (Align *a = m->head; a; a = a->next) EXPECT_EQ(sitePos(a), want[n++]);
  EXPECT_EQ(n, 4);
  // Each site keeps its codes; its position is found again from them.
  EXPECT_EQ(m->head->codes, fwd);
  EXPECT_EQ(m->head->next->codes, rev + 1);
  EXPECT_EQ(memcmp(m->head->next->codes, ACGT, 4), 0);
  EXPECT_EQ(m->tail->codes, rev + 3);
  EXPECT_EQ(memcmp(m->head->next->next->codes, CCCC, 4), 0);
  EXPECT_EQ(m->head->next->bgScore, -2);
  // The counts are not touched.
  EXPECT_EQ(m->siteNum, 0);
}

TEST(Motif, EmptyMotifScoresZeroWithoutRecomputing) {
  Input in = evenInput();
  Motif *m = made.make(4);
  clearMotif(m, &in);
  m->cells[2][1].logp = 0.123;
  EXPECT_EQ(motifInfo(m, &in), 0);
  EXPECT_EQ(m->score, 0);
  EXPECT_EQ(m->cells[2][1].logp, 0.123);
}

TEST(Motif, OneSiteScoresExactlyZeroWithoutExpectedBases) {
  Input in = evenInput();
  Motif *m = made.make(4);
  clearMotif(m, &in);
  addSegment(m, ACGT, 4, -7.25, 1);
  EXPECT_EQ(motifInfo(m, &in), 0.0);
}

TEST(Motif, SitesAsLikelyAsTheBackgroundScoreZero) {
  Input in = evenInput();
  Motif *m = made.make(4);
  clearMotif(m, &in);
  addSegment(m, ACGT, 4, 0, 1);
  addSegment(m, ACGT, 4, 0, 1);
  // bgSum equal to the sites' log-likelihood under the motif: D is 0.
  double l = blkMtfScore(m->cells, &in, 4, 2);
  m->bgSum = l;
  EXPECT_EQ(motifInfo(m, &in), 0.0);
}

// Two copies of ACGT against an even background (counts 2 of each base):
// each column holds 2 of its base, so L = 8 ln(2.75 / 5) and bgSum is
// 2 * 4 ln((2 + 2.5e-8) / 8). Without -e: ln 2 * D / 2 / 4.
TEST(Motif, ScoreOfTwoSitesByHand) {
  Input in = evenInput();
  double p = (2 + 2.5e-8) / 8;
  for (double &x : in.pseudo) x = 3 * p;
  double bg = 4 * std::log(p);
  Motif *m = made.make(4);
  clearMotif(m, &in);
  addSegment(m, ACGT, 4, bg, 1);
  addSegment(m, ACGT, 4, bg, 1);
  double d = 8 * std::log(0.55) - 8 * std::log(0.25);  // 8 ln 2.2
  EXPECT_NEAR(motifInfo(m, &in), std::log(2.0) * d / 8, 1e-7);
  EXPECT_NEAR(m->score, 0.546517, 1e-6);  // ln 2 * ln 2.2
  EXPECT_NEAR(m->cells[0][0].logp, std::log(0.55), 1e-8);
  EXPECT_NEAR(m->cells[0][1].logp, std::log(0.15), 1e-7);
  // With -e 100: (D - 2 ln 100) / 4.
  in.expBases = 100;
  EXPECT_NEAR(motifInfo(m, &in), (d - 2 * std::log(100.0)) / 4, 1e-7);
}

TEST(Motif, ExpectedBasesPenalty) {
  // Width 10, one site with bgScore -14 whose log-likelihood L is -8:
  // pseudocounts chosen so each column's logp of the site's base is -0.8.
  Input in = evenInput(10);
  in.expBases = 500;
  for (double &x : in.pseudo) x = 4 * std::exp(-0.8) - 1;
  uint8_t codes[10] = {};
  Motif *m = made.make(10);
  clearMotif(m, &in);
  addSegment(m, codes, 10, -14, 1);
  EXPECT_NEAR(blkMtfScore(m->cells, &in, 10, 1), -8, 1e-12);
  EXPECT_NEAR(motifInfo(m, &in), (6 - std::log(500.0)) / 10, 1e-12);
}

TEST(Motif, LogProbabilityIsOneDivisionAndOneLogarithm) {
  Input in = evenInput();
  in.pseudo[0] = 0.3;
  in.pseudo[1] = 0.9;
  in.pseudo[2] = 1.1;
  in.pseudo[3] = 0.7;
  Motif *m = made.make(4);
  clearMotif(m, &in);
  std::mt19937_64 gen(7);
  for (int s = 0; s < 37; s++) {
    uint8_t w[4];
    for (uint8_t &c : w) c = (uint8_t)(gen() & 3);
    addSegment(m, w, 4, -1, 1);
  }
  calcBlkLog(m->cells, 37, 4, in.pseudo, 3);
  for (int i = 0; i < 4; i++)
    for (int b = 0; b < 4; b++)
      EXPECT_EQ(m->cells[i][b].logp, std::log((m->cells[i][b].count + in.pseudo[b]) / (37 + 3.0)));
}

TEST(Motif, CountingInAndOutRestores) {
  Input in = evenInput();
  Motif *m = made.make(4);
  clearMotif(m, &in);
  addSegment(m, AAAA, 4, -5.5, 1);
  addSegment(m, CCCC, 4, -6.25, 1);
  double before = motifInfo(m, &in);
  Column saved[4];
  memcpy(saved, m->cells, sizeof saved);
  double bgBefore = m->bgSum;

  addSegment(m, ACGT, 4, -0.1, 1);
  double during = motifInfo(m, &in);
  Column evaluated[4];
  memcpy(evaluated, m->cells, sizeof evaluated);
  addSegment(m, ACGT, 4, -0.1, -1);

  EXPECT_EQ(m->siteNum, 2);
  EXPECT_NEAR(m->bgSum, bgBefore, 1e-12);
  for (int i = 0; i < 4; i++)
    for (int b = 0; b < 4; b++) {
      EXPECT_EQ(m->cells[i][b].count, saved[i][b].count);
      // The undo does not evaluate: logp and score are those of the
      // evaluation with the window counted in.
      EXPECT_EQ(m->cells[i][b].logp, evaluated[i][b].logp);
    }
  EXPECT_EQ(m->score, during);
  EXPECT_NE(m->score, before);
}

TEST(Motif, ColumnCountsAddUpToSiteNum) {
  Input in = evenInput(7);
  Motif *m = made.make(7);
  clearMotif(m, &in);
  std::mt19937_64 gen(11);
  std::vector<std::vector<uint8_t>> counted;
  for (int step = 0; step < 500; step++) {
    if (counted.empty() || gen() % 3) {
      std::vector<uint8_t> w(7);
      for (uint8_t &c : w) c = (uint8_t)(gen() & 3);
      addSegment(m, w.data(), 7, -1, 1);
      counted.push_back(w);
    } else {
      size_t k = gen() % counted.size();
      addSegment(m, counted[k].data(), 7, -1, -1);
      counted.erase(counted.begin() + k);
    }
    ASSERT_EQ(m->siteNum, (int)counted.size());
    for (int i = 0; i < 7; i++) {
      int sum = 0;
      for (int b = 0; b < 4; b++) sum += m->cells[i][b].count;
      ASSERT_EQ(sum, m->siteNum);
    }
  }
}

TEST(Motif, WindowScoreReadsLogpAsItStands) {
  Motif *m = made.make(4);
  for (int i = 0; i < 4; i++)
    for (int b = 0; b < 4; b++) m->cells[i][b].logp = -(i * 4 + b + 1) * 0.5;
  EXPECT_EQ(seqMtfScore(AAAA, 4, m->cells), -0.5 + -2.5 + -4.5 + -6.5);
  EXPECT_EQ(seqMtfScore(ACGT, 4, m->cells), -0.5 + -3.0 + -5.5 + -8.0);
}

// The cached evaluation against motifInfo, bit for bit, on one motif whose
// sites come and go as in scanning and refinement, with and without
// expBases, with counts far past the slots of a row (so that counts share
// slots) and every base of a column used.
TEST(Motif, CachedEvaluationIsBitForBit) {
  std::mt19937_64 rng(23);
  for (int trial = 0; trial < 2; trial++) {
    Input in = evenInput(7);
    in.pseudo[0] = 0.4;  // uneven pseudocounts
    in.pseudo[3] = 1.1;
    in.expBases = trial ? 500 : 0;
    Motif *a = made.make(7), *b = made.make(7);
    clearMotif(a, &in);
    clearMotif(b, &in);
    LogCache cache;
    std::vector<std::vector<uint8_t>> counted;
    int checked = 0;
    for (int step = 0; step < 40000; step++) {
      // Mostly growing, as scanning does; now and then the last window
      // counted out again.
      int weight = !counted.empty() && rng() % 4 == 0 ? -1 : 1;
      if (weight > 0) {
        std::vector<uint8_t> codes(7);
        for (uint8_t &c : codes) c = (uint8_t)(rng() % (rng() % 3 ? 2 : 4));
        counted.push_back(codes);
      }
      const std::vector<uint8_t> codes = counted.back();
      if (weight < 0) counted.pop_back();
      double bg = -10 + (double)(codes[0] + codes[3]) / 10;
      addSegment(a, codes.data(), 7, bg, weight);
      addSegment(b, codes.data(), 7, bg, weight);
      if (step % 3 == 0 || step > 39000) {
        double x = motifInfo(a, &in), y = motifInfoCached(b, &in, cache);
        ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << step;
        for (int i = 0; i < 7; i++)
          for (int c = 0; c < 4; c++) ASSERT_EQ(a->cells[i][c].logp, b->cells[i][c].logp);
        checked++;
      }
    }
    EXPECT_GT(a->siteNum, 20 * LogCache::kSlots);
    EXPECT_GT(checked, 10000);
  }
}
