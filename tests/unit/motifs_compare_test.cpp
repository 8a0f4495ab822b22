// The motif comparison finds a known motif under shifts, the other strand
// and noise, and its E-values hold for motifs that match nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "motifcompare.h"

static double unit(std::mt19937_64 &g) { return (double)(g() >> 11) * 0x1p-53; }

// A column like those of real motifs: often one or two strong bases.
static ProbColumn column(std::mt19937_64 &g) {
  ProbColumn c;
  double sum = 0;
  for (double &x : c) sum += x = pow(unit(g), 2.5) + 0.02;
  for (double &x : c) x /= sum;
  return c;
}

static std::vector<MotifMatrix> database(std::mt19937_64 &g, int n) {
  std::vector<MotifMatrix> db;
  for (int k = 0; k < n; k++) {
    MotifMatrix m{"K" + std::to_string(k), "", {}};
    int w = 6 + (int)(g() % 12);
    for (int i = 0; i < w; i++) m.cols.push_back(column(g));
    db.push_back(m);
  }
  return db;
}

TEST(MotifCompare, FindsAShiftedReversedNoisyCopy) {
  std::mt19937_64 g(11);
  std::vector<MotifMatrix> db = database(g, 60);
  for (int target : {3, 17, 42}) {
    // Columns 2.. of the target plus one of its own, reverse complemented,
    // each mixed with 15% of a random column.
    std::vector<ProbColumn> q(db[(size_t)target].cols.begin() + 2, db[(size_t)target].cols.end());
    q.push_back(column(g));
    q = reverseColumns(q);
    for (ProbColumn &c : q) {
      ProbColumn r = column(g);
      for (size_t b = 0; b < 4; b++) c[b] = 0.85 * c[b] + 0.15 * r[b];
    }
    std::vector<std::vector<MotifMatch>> got = matchMotifs({q}, db);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_FALSE(got[0].empty());
    const MotifMatch &best = got[0][0];
    EXPECT_EQ(best.target, target);
    EXPECT_LT(best.evalue, 0.05);
    EXPECT_TRUE(best.reverse);
    EXPECT_EQ(best.overlap, (int)db[(size_t)target].cols.size() - 2);
    EXPECT_LE(got[0].size(), (size_t)kMostMatches);
    for (size_t k = 1; k < got[0].size(); k++) EXPECT_LE(got[0][k - 1].evalue, got[0][k].evalue);
  }
}

// Queries made of columns drawn from the whole database (so like its motifs
// column by column but none of them): a calibrated E-value puts about 5% of
// them below 0.05 by chance.
TEST(MotifCompare, ShuffledColumnsMatchNothing) {
  std::mt19937_64 g(23);
  std::vector<MotifMatrix> db = database(g, 60);
  std::vector<ProbColumn> pool;
  for (const MotifMatrix &m : db) pool.insert(pool.end(), m.cols.begin(), m.cols.end());
  std::vector<std::vector<ProbColumn>> queries;
  for (int k = 0; k < 200; k++) {
    std::vector<ProbColumn> q;
    for (int i = 0; i < 10; i++) q.push_back(pool[(size_t)(g() % pool.size())]);
    queries.push_back(q);
  }
  std::vector<std::vector<MotifMatch>> got = matchMotifs(queries, db);
  int below = 0;
  for (const std::vector<MotifMatch> &m : got) below += !m.empty() && m[0].evalue < 0.05;
  EXPECT_LE(below, 20);  // 10%, twice what calibration gives
}

TEST(MotifCompare, EmptyDatabaseMatchesNothing) {
  std::mt19937_64 g(1);
  std::vector<std::vector<MotifMatch>> got = matchMotifs({{column(g), column(g)}}, {});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].empty());
}
