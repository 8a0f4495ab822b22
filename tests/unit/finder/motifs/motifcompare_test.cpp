// The motif comparison finds a known motif under shifts, the other strand
// and noise, and its E-values hold for motifs that match nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "kernelset.h"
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

// The known motifs ruled out by their bounds are never among the best: the
// matches are those of every pair compared, field for field, for queries
// that match something and for ones that match nothing, of every width, on
// any number of threads, with up to every known motif asked for.
TEST(MotifCompare, BoundsRuleOutOnlyWhatCannotBeBest) {
  std::mt19937_64 g(31);
  std::vector<MotifMatrix> db = database(g, 80);
  db.push_back(db[5]);  // a duplicate: equal E-values, the earlier first
  std::vector<std::vector<ProbColumn>> queries;
  for (int w : {1, 2, 4, 5, 8, 12, 20, 25}) {
    std::vector<ProbColumn> q;
    for (int i = 0; i < w; i++) q.push_back(column(g));
    queries.push_back(q);
  }
  for (int target : {5, 9, 60}) {
    std::vector<ProbColumn> q = db[(size_t)target].cols;
    for (ProbColumn &c : q) {
      ProbColumn r = column(g);
      for (size_t b = 0; b < 4; b++) c[b] = 0.8 * c[b] + 0.2 * r[b];
    }
    queries.push_back(q);
  }
  queries.push_back({});  // no columns: no matches
  for (int most : {1, 3, 10, 81, 200}) {
    std::vector<std::vector<MotifMatch>> want = matchMotifsEveryPair(queries, db, most);
    for (int threads : {1, 5}) {
      std::vector<std::vector<MotifMatch>> got = matchMotifs(queries, db, most, threads);
      ASSERT_EQ(got.size(), want.size());
      for (size_t q = 0; q < want.size(); q++) {
        ASSERT_EQ(got[q].size(), want[q].size()) << "query " << q << " most " << most;
        for (size_t k = 0; k < want[q].size(); k++) {
          const MotifMatch &a = got[q][k], &b = want[q][k];
          ASSERT_EQ(a.target, b.target) << "query " << q << " match " << k << " most " << most;
          EXPECT_EQ(a.pvalue, b.pvalue);
          EXPECT_EQ(a.evalue, b.evalue);
          EXPECT_EQ(a.similarity, b.similarity);
          EXPECT_EQ(a.offset, b.offset);
          EXPECT_EQ(a.reverse, b.reverse);
          EXPECT_EQ(a.overlap, b.overlap);
        }
      }
    }
  }
}

static void expectSameMatches(const std::vector<std::vector<MotifMatch>> &got,
                              const std::vector<std::vector<MotifMatch>> &want, const std::string &where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t q = 0; q < want.size(); q++) {
    ASSERT_EQ(got[q].size(), want[q].size()) << where << " query " << q;
    for (size_t k = 0; k < want[q].size(); k++) {
      const MotifMatch &a = got[q][k], &b = want[q][k];
      ASSERT_EQ(a.target, b.target) << where << " query " << q << " match " << k;
      EXPECT_EQ(a.pvalue, b.pvalue) << where << " query " << q << " match " << k;
      EXPECT_EQ(a.evalue, b.evalue) << where << " query " << q << " match " << k;
      EXPECT_EQ(a.similarity, b.similarity) << where << " query " << q << " match " << k;
      EXPECT_EQ(a.offset, b.offset) << where << " query " << q << " match " << k;
      EXPECT_EQ(a.reverse, b.reverse) << where << " query " << q << " match " << k;
      EXPECT_EQ(a.overlap, b.overlap) << where << " query " << q << " match " << k;
    }
  }
}

// Many random databases, from one motif up, of known widths 1 to 30, with
// queries of widths 1 to 30 (4 and 25 among them) both random and copied
// from the database, repeated known motifs (ties) and columns of every
// strength: the fast comparison gives every field of the plain one.
TEST(MotifCompare, FastComparisonIsThePlainOneOnRandomDatabases) {
  std::mt19937_64 g(97);
  for (int round = 0; round < 40; round++) {
    int size = round < 4 ? 1 : 1 + (int)(g() % 50);
    std::vector<MotifMatrix> db;
    for (int k = 0; k < size; k++) {
      MotifMatrix m{"R" + std::to_string(k), "", {}};
      int w = 1 + (int)(g() % 30);
      for (int i = 0; i < w; i++) {
        ProbColumn c = column(g);
        if (g() % 5 == 0) c = ProbColumn{0, 0, 0, 0}, c[g() % 4] = 1;  // a certain base
        m.cols.push_back(c);
      }
      db.push_back(m);
      if (g() % 7 == 0) db.push_back(m);  // the same motif again
    }
    std::vector<std::vector<ProbColumn>> queries;
    for (int w : {1, 3, 4, 5, 7, 10, 16, 25, 30}) {
      std::vector<ProbColumn> q;
      for (int i = 0; i < w; i++) q.push_back(column(g));
      queries.push_back(q);
    }
    for (int k = 0; k < 3; k++) {
      const MotifMatrix &m = db[g() % db.size()];
      std::vector<ProbColumn> q = m.cols;
      if (k == 1) q = reverseColumns(q);
      if (k == 2)
        for (ProbColumn &c : q) {
          ProbColumn r = column(g);
          for (size_t b = 0; b < 4; b++) c[b] = 0.9 * c[b] + 0.1 * r[b];
        }
      queries.push_back(q);
    }
    int most = round % 3 == 0 ? 1 : round % 3 == 1 ? 3 : 100;
    std::vector<std::vector<MotifMatch>> want = matchMotifsEveryPair(queries, db, most);
    for (KernelSet k : {kPortableKernels, kAvx2Kernels}) {
      useKernels(k);  // AVX2 only where the processor has it
      expectSameMatches(matchMotifs(queries, db, most, 1 + round % 4), want,
                        "round " + std::to_string(round) + (k == kAvx2Kernels ? " avx2" : " portable"));
    }
    useKernels(kAvx2Kernels);
  }
}

// Known columns whose similarity with the query's columns lies on the edge
// between two bins, or within a hair of it on either side: each is binned as
// the plain arithmetic bins it, or the null and the scores would differ.
TEST(MotifCompare, ColumnsOnTheEdgeOfTwoBinsAreBinnedExactly) {
  std::vector<MotifMatrix> db;
  for (double hair : {0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6, 3e-5, -3e-5}) {
    MotifMatrix m{"E" + std::to_string(db.size()), "", {}};
    for (int k = 0; k <= kSimilaritySteps; k++) {
      // 1 - |q - t| / sqrt(2) = 1 - x against a certain A: an edge at x = (k + 1/2) / steps.
      double x = std::min(1.0, std::max(0.0, (k + 0.5) / kSimilaritySteps + hair));
      m.cols.push_back(ProbColumn{1 - x, x, 0, 0});
      m.cols.push_back(ProbColumn{0.5 - x / 2, 0.5 - x / 2, x / 2, x / 2});
    }
    db.push_back(m);
  }
  std::vector<std::vector<ProbColumn>> queries = {
      {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0, 0, 0}},
      {{0.25, 0.25, 0.25, 0.25}, {1, 0, 0, 0}, {0.5, 0.5, 0, 0}, {0, 0, 0.5, 0.5}, {0, 0, 1, 0}, {1, 0, 0, 0}}};
  for (KernelSet k : {kPortableKernels, kAvx2Kernels}) {
    useKernels(k);
    for (int most : {1, 9})
      expectSameMatches(matchMotifs(queries, db, most, 2), matchMotifsEveryPair(queries, db, most),
                        k == kAvx2Kernels ? "edges, avx2" : "edges, portable");
  }
  useKernels(kAvx2Kernels);
}

// The comparison reads the database in groups of one width, every strand of
// a group side by side, eight or sixteen at a time, and each thread keeps
// its workspace from query to query: groups of one motif and of more than a
// register's worth (uneven last registers), more threads than queries, a
// wide query before narrow ones on the same thread, and columns a rounding
// outside [0, 1] (binned in double precision) all give every field of the
// plain comparison.
TEST(MotifCompare, WidthGroupsAndWorkspacesGiveThePlainComparison) {
  std::mt19937_64 g(211);
  std::vector<MotifMatrix> db;
  const int groups[][2] = {{7, 1}, {12, 9}, {5, 17}, {9, 40}, {3, 2}, {21, 8}, {1, 3}};
  for (const auto &group : groups)
    for (int k = 0; k < group[1]; k++) {
      MotifMatrix m{"G" + std::to_string(db.size()), "", {}};
      for (int i = 0; i < group[0]; i++) m.cols.push_back(column(g));
      db.push_back(m);
    }
  // Interleave the widths, so a group's motifs are not neighbours in the
  // database, and repeat one (a tie inside a group).
  std::shuffle(db.begin(), db.end(), g);
  db.push_back(db[10]);
  std::vector<std::vector<ProbColumn>> queries;
  for (int w : {25, 3, 1, 12, 25, 5, 30, 2}) {
    std::vector<ProbColumn> q;
    for (int i = 0; i < w; i++) q.push_back(column(g));
    queries.push_back(q);
  }
  for (int target : {4, 33}) {
    std::vector<ProbColumn> q = db[(size_t)target].cols;
    for (ProbColumn &c : q) {
      ProbColumn r = column(g);
      for (size_t b = 0; b < 4; b++) c[b] = 0.85 * c[b] + 0.15 * r[b];
    }
    queries.push_back(q);
  }
  std::vector<MotifMatrix> outside = db;
  outside[7].cols[0] = ProbColumn{1 + 1e-9, 0, 0, -1e-9};
  for (const std::vector<MotifMatrix> *d : {&db, &outside})
    for (int most : {1, 3, (int)db.size()}) {
      std::vector<std::vector<MotifMatch>> want = matchMotifsEveryPair(queries, *d, most);
      for (KernelSet k : {kPortableKernels, kAvx2Kernels}) {
        useKernels(k);
        std::string where = std::string(d == &db ? "unit" : "outside") + " most " + std::to_string(most) +
                            (k == kAvx2Kernels ? " avx2" : " portable");
        for (int threads = 1; threads <= 4; threads++)
          expectSameMatches(matchMotifs(queries, *d, most, threads), want, where + " threads " + std::to_string(threads));
        // One query on more threads than queries; none at all.
        std::vector<std::vector<ProbColumn>> one = {queries.back()};
        expectSameMatches(matchMotifs(one, *d, most, 4), {want.back()}, where + " one query");
        EXPECT_TRUE(matchMotifs({}, *d, most, 3).empty());
      }
      useKernels(kAvx2Kernels);
    }
}
