// The scan table's q-values, sequence places from names, and rows kept in
// files and merged back into input order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scantable.h"
#include "seqplace.h"

// The q-values of p-values, each row by itself: sort, then the running
// minimum of p n / rank from the largest down, ties taking the rank of
// their last.
static std::vector<double> plainBh(std::vector<double> p) {
  size_t n = p.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
  std::vector<double> q(n);
  double lowest = 1;
  for (size_t k = n; k-- > 0;) {
    size_t last = k;
    while (last + 1 < n && p[order[last + 1]] == p[order[k]]) last++;
    lowest = std::min(lowest, p[order[k]] * (double)n / (double)(last + 1));
    q[order[k]] = lowest;
  }
  return q;
}

static std::string printed(double q) {
  char b[32];
  snprintf(b, sizeof b, "%.3g\t", q);
  return b;
}

// The printed q-value of each p-value, the counts kept in memory up to
// `most` distinct values.
static std::vector<std::string> qOfEach(const std::vector<double> &p, size_t most = (size_t)4 << 20) {
  PValueCounts c;
  c.most = most;
  for (double x : p) addPValue(&c, x);
  QSteps q = benjaminiHochberg(&c);
  std::vector<std::string> out;
  for (double x : p) out.push_back(qText(q, x));
  return out;
}

TEST(ScanTable, BenjaminiHochbergWorkedCases) {
  struct Case {
    std::vector<double> p, q;
  } cases[] = {
      {{0.01, 0.04, 0.03, 0.005}, {0.02, 0.04, 0.04, 0.02}},
      {{0.01, 0.01, 0.02}, {0.015, 0.015, 0.02}},  // ties share the rank of their last
      {{0.8, 0.9}, {0.9, 0.9}},                     // a later, larger p lowers an earlier q
      {{0.5}, {0.5}},
      {{1.0, 1.0}, {1.0, 1.0}},
      {{1e-300, 2e-300, 0.5}, {3e-300, 3e-300, 0.5}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> got = qOfEach(c.p);
    ASSERT_EQ(got.size(), c.q.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], printed(c.q[i])) << i;
  }
}

// Millions of rows with few distinct p-values (the counts merged many
// times over), and with many (the counts going to run files, most set
// low), give each row the q-value the plain computation gives it.
TEST(ScanTable, CountsMergedInPiecesGiveThePlainQValues) {
  std::mt19937_64 g(11);
  for (size_t levels : {5000, 400000}) {
    std::vector<double> values;
    for (size_t k = 0; k < levels; k++) values.push_back((double)(g() % 100000000 + 1) * 1e-12);
    std::vector<double> p(2500000);
    for (double &x : p) x = values[(size_t)(g() % values.size())];
    std::vector<double> want = plainBh(p);
    for (size_t most : {(size_t)4 << 20, (size_t)1000}) {
      std::vector<std::string> got = qOfEach(p, most);
      for (size_t i = 0; i < p.size(); i++) ASSERT_EQ(got[i], printed(want[i])) << i << " " << levels << " " << most;
    }
  }
}

TEST(ScanTable, PlacesFromNames) {
  struct Case {
    const char *name;
    int64_t length;
    bool placed;
    const char *chrom;
    int64_t start;
    bool reverse;
  } cases[] = {
      {"chr1:100-200", 100, true, "chr1", 100, false},             // bedtools, --write-fasta: 0-based
      {"chr1:101-200", 100, true, "chr1", 100, false},             // samtools faidx: 1-based
      {"chr1:100-200 peak 7", 100, true, "chr1", 100, false},      // the first word alone
      {"p7::chrX:5-15(+)", 10, true, "chrX", 5, false},            // bedtools -name -s
      {"chrX:5-15(-)", 10, true, "chrX", 5, true},
      {"HLA-A*01:01:0-10", 10, true, "HLA-A*01:01", 0, false},     // the last ':' ends the chromosome
      {"chr1:100-200", 99, false, "", 0, false},                   // neither convention's length
      {"chr1:100-200", 102, false, "", 0, false},
      {"chr1:0-0", 1, false, "", 0, false},
      {"chr1:100", 100, false, "", 0, false},
      {"chr1:1e2-200", 100, false, "", 0, false},
      {":100-200", 100, false, "", 0, false},
      {"seq1", 100, false, "", 0, false},
      {"", 100, false, "", 0, false},
  };
  for (const Case &c : cases) {
    NamedPlace p;
    ASSERT_EQ(placeFromName(c.name, c.length, &p), c.placed) << c.name;
    if (!c.placed) continue;
    EXPECT_EQ(p.chrom, c.chrom) << c.name;
    EXPECT_EQ(p.start, c.start) << c.name;
    EXPECT_EQ(p.end, c.start + c.length) << c.name;
    EXPECT_EQ(p.reverse, c.reverse) << c.name;
  }
}

TEST(ScanTable, SitesOnTheGenome) {
  NamedPlace fwd, rev;
  ASSERT_TRUE(placeFromName("c:1000-1100", 100, &fwd));
  ASSERT_TRUE(placeFromName("c:1000-1100(-)", 100, &rev));
  int64_t at;
  bool onReverse;
  siteOnGenome(fwd, 10, 8, false, &at, &onReverse);
  EXPECT_EQ(at, 1010);
  EXPECT_FALSE(onReverse);
  // Bases 10..17 of the reverse strand's sequence are genome 1082..1089.
  siteOnGenome(rev, 10, 8, false, &at, &onReverse);
  EXPECT_EQ(at, 1082);
  EXPECT_TRUE(onReverse);
  siteOnGenome(rev, 0, 100, true, &at, &onReverse);
  EXPECT_EQ(at, 1000);
  EXPECT_FALSE(onReverse);
  EXPECT_EQ(firstWordOrNumber("", 4), "seq4");
  EXPECT_EQ(firstWordOrNumber(" lead", 2), "seq2");
  EXPECT_EQ(firstWordOrNumber("s1 first", 1), "s1");
}

// Rows of three files, each in input order, come out merged by sequence,
// start and matrix, each with its q-value and its BED line; the same when
// the files were first combined into one (as a scan of many batches does).
class ScanTableMerge : public ::testing::TestWithParam<size_t> {};
INSTANTIATE_TEST_SUITE_P(CombinedFirstOrNot, ScanTableMerge, ::testing::Values(100, 3, 2));

TEST_P(ScanTableMerge, RowsMergedIntoInputOrder) {
  std::vector<MotifMatrix> motifs(6);
  for (size_t k = 0; k < motifs.size(); k++) motifs[k].id = "m" + std::to_string(k);
  struct Key {
    int64_t seq, start;
    int32_t matrix;
  };
  std::vector<std::vector<Key>> parts = {
      {{0, 5, 0}, {0, 9, 1}, {2, 1, 0}},
      {{0, 5, 2}, {1, 0, 3}, {2, 1, 3}},
      {{0, 2, 5}, {2, 0, 4}},
  };
  std::vector<FILE *> files;
  PValueCounts counts;
  for (const std::vector<Key> &part : parts) {
    std::string bytes;
    for (const Key &k : part) {
      ScanRow r;
      r.seq = k.seq, r.start = k.start, r.matrix = k.matrix, r.width = 4;
      r.p = 0.001 * (double)(k.matrix + 1);
      r.head = "m" + std::to_string(k.matrix / 2) + "\t" + std::to_string(k.seq) + "\t" + std::to_string(k.start) + "\t";
      r.site = "ACGT";
      r.bed = ScanRow::kPlaced;
      r.chrom = "s" + std::to_string(k.seq);
      r.bedStart = k.start;
      r.bedReverse = k.matrix % 2;
      appendScanRow(&bytes, r);
      addPValue(&counts, r.p);
    }
    FILE *f = openRowFile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    files.push_back(f);
  }
  combineRowFiles(&files, GetParam());
  EXPECT_EQ(files.size(), GetParam() <= 3 ? 1u : 3u);
  FILE *table = tmpfile(), *bed = tmpfile();
  writeScanRows(files, &counts, {}, motifs, table, bed);
  auto text = [](FILE *f) {
    std::string s(4096, '\0');
    rewind(f);
    s.resize(fread(&s[0], 1, s.size(), f));
    fclose(f);
    return s;
  };
  EXPECT_EQ(text(table),
            "m2\t0\t2\t0.006\tACGT\n"      // p 0.006: 0.006 x 8 / 8
            "m0\t0\t5\t0.004\tACGT\n"      // p 0.001 (two): 0.001 x 8 / 2
            "m1\t0\t5\t0.00533\tACGT\n"    // p 0.003: 0.004 x 8 / 6, from the larger
            "m0\t0\t9\t0.00533\tACGT\n"    // p 0.002: the same
            "m1\t1\t0\t0.00533\tACGT\n"    // p 0.004 (two): 0.004 x 8 / 6
            "m2\t2\t0\t0.00571\tACGT\n"    // p 0.005: 0.005 x 8 / 7
            "m0\t2\t1\t0.004\tACGT\n"
            "m1\t2\t1\t0.00533\tACGT\n");
  EXPECT_EQ(text(bed),
            "s0\t2\t6\tm2\t0\t-\n"
            "s0\t5\t9\tm0\t0\t+\n"
            "s0\t5\t9\tm1\t0\t+\n"
            "s0\t9\t13\tm0\t0\t-\n"
            "s1\t0\t4\tm1\t0\t-\n"
            "s2\t0\t4\tm2\t0\t+\n"
            "s2\t1\t5\tm0\t0\t+\n"
            "s2\t1\t5\tm1\t0\t-\n");
}
