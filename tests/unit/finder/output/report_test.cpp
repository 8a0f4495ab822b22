#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "finder_search.h"
#include "report.h"

// The motifs the tests of this file make, freed at exit.
static Motifs made;

static const char kRule[] = "********************************\n";
static const char kColumns[] = "        A      C      G      T       Con  rCon Deg  rDeg \n";

// Settings whose pseudocounts are 0, so that printed percentages are the
// counts' own fractions.
static Input plainInput(int width) {
  Input in = defaultInput();
  in.width = width;
  return in;
}

// A seeded motif of the given score with n sites counted as base `base` in
// every column and no site list.
static Motif *scored(int width, double score, int n, int base = 0) {
  Motif *m = made.make(width);
  m->seeded = 1;
  m->score = score;
  m->siteNum = n;
  for (int i = 0; i < width; i++) m->cells[i][base].count = n;
  const double zero[4] = {};
  calcBlkLog(m->cells, n, width, zero, 0);  // as an evaluation would leave them
  return m;
}

// The "Motif n: Wid w; Score x; Sites s;" lines of a report, as (n, s)
// pairs in order. Read by hand: a line of another shape is passed over.
static std::vector<std::pair<int, int>> ranksAndSites(const std::string &report) {
  std::vector<std::pair<int, int>> v;
  auto literal = [&](size_t &at, const char *text) {
    size_t n = strlen(text);
    if (report.compare(at, n, text) != 0) return false;
    at += n;
    return true;
  };
  auto number = [&](size_t &at, int *value) {
    size_t from = at;
    while (at < report.size() && report[at] >= '0' && report[at] <= '9') at++;
    if (at == from) return false;
    *value = std::stoi(report.substr(from, at - from));
    return true;
  };
  for (size_t line = report.find("\nMotif "); line != std::string::npos;
       line = report.find("\nMotif ", line + 1)) {
    size_t at = line;
    int rank, width, sites;
    if (!literal(at, "\nMotif ") || !number(at, &rank) || !literal(at, ": Wid ") || !number(at, &width) ||
        !literal(at, "; Score "))
      continue;
    size_t semi = report.find(';', at);
    if (semi == std::string::npos || semi == at || report.find('\n', at) < semi) continue;
    at = semi;
    if (literal(at, "; Sites ") && number(at, &sites) && literal(at, ";")) v.push_back({rank, sites});
  }
  return v;
}

TEST(ReportLines, RanksAndSitesReadOnlyWholeMotifLines) {
  const std::string report =
      "The highest scoring 3 motifs are:\n"
      "\nMotif 1: Wid 4; Score 1.235; Sites 3; Con GGGG; RCon CCCC\n"
      "\nMotif 2: Wid 4; Score ; Sites 9;\n"        // no score
      "\nMotif 3: Wid 4; Score 2\n; Sites 9;\n"     // cut by a line end
      "\nMotif x: Wid 4; Score 2; Sites 9;\n"       // no rank
      "\nMotif 12: Wid 10; Score -0.5; Sites 41;\n";
  EXPECT_EQ(ranksAndSites(report), (std::vector<std::pair<int, int>>{{1, 3}, {12, 41}}));
}

// Which candidates the report shows and in what order: the seeded ones, best
// score first, equal scores in array order, at most -r of them; the heading
// counts what is shown. Each candidate's site count tells it apart.
TEST(BestResults, SelectionTable) {
  struct Case {
    const char *name;
    int mtfCand, reportNum;     // reportNum 0: the default
    int unseeded;               // fresh candidates at the front of the array
    std::vector<double> scores; // seeded candidates after them
    int firstSites;             // sites of the first seeded one, one more each
    int shown;
    std::vector<std::pair<int, int>> ranks;
  } cases[] = {
      {"two of five, ties in array order", 5, 2, 0, {2, 5, 5, 1, 5}, 10, 2, {{1, 11}, {2, 12}}},
      {"all, best first, ties in array order", 6, 6, 0, {0.5, 3, -2, 3, 7, 0.5}, 10, 6,
       {{1, 14}, {2, 11}, {3, 13}, {4, 10}, {5, 15}, {6, 12}}},
      {"only the seeded ones", 5, 5, 2, {0, 1, 2}, 20, 3, {{1, 22}, {2, 21}, {3, 20}}},
      {"nothing seeded", 2, 0, 2, {}, 0, 0, {}},
  };
  for (const Case &c : cases) {
    Capture out;
    Input in = plainInput(4);
    in.mtfCand = c.mtfCand;
    if (c.reportNum) in.reportNum = c.reportNum;
    std::vector<Motif *> cand;
    for (int i = 0; i < c.unseeded; i++) cand.push_back(made.make(4));
    for (size_t i = 0; i < c.scores.size(); i++)
      cand.push_back(scored(4, c.scores[i], c.firstSites + (int)i));
    ASSERT_EQ((int)cand.size(), c.mtfCand) << c.name;
    bestResults(out.f, cand.data(), &in, 1);
    std::string r = out.text();
    std::string heading = "The highest scoring " + std::to_string(c.shown) + " motifs are:\n";
    EXPECT_EQ(r.substr(0, heading.size()), heading) << c.name;
    EXPECT_EQ(ranksAndSites(r), c.ranks) << c.name;
    EXPECT_EQ(r.find("Score -1000"), std::string::npos) << c.name;  // no unseeded candidate shown
    if (c.ranks.empty()) {
      EXPECT_EQ(r, heading) << c.name;
    }
  }
}

TEST(BestResults, BlockLayoutWithoutSites) {
  Capture out;
  Input in = plainInput(4);
  in.mtfCand = 1;
  in.reportNum = 1;
  Motif *m = scored(4, 1.23456, 3, 2);  // GGGG, three sites, no list
  bestResults(out.f, &m, &in, 1);
  std::string row = "   0.00   0.00  100.00   0.00      G    C    G    C\n";
  EXPECT_EQ(out.text(), std::string("The highest scoring 1 motifs are:\n") +
                            "\nMotif 1: Wid 4; Score 1.235; Sites 3; Con GGGG; RCon CCCC\n" + kRule +
                            kColumns + "1   " + row + "2   " + row + "3   " + row + "4   " + row +
                            kRule);
}

// Column letters from probabilities: getConsensus reads logp as it stands.
TEST(GetConsensus, ConsensusAndDegenerateLetters) {
  struct {
    double p[4];
    char con, rcon, deg, rdeg;
  } cases[] = {
      {{0.7, 0.1, 0.1, 0.1}, 'A', 'T', 'A', 'T'},
      {{0.4, 0.4, 0.1, 0.1}, 'A', 'T', 'M', 'K'},  // equal highest: A before C
      {{0.1, 0.1, 0.4, 0.4}, 'G', 'C', 'K', 'M'},
      {{0.25, 0.25, 0.25, 0.25}, 'A', 'T', 'N', 'N'},
      {{0.1, 0.2, 0.2, 0.5}, 'T', 'A', 'T', 'A'},
      {{0.26, 0.26, 0.26, 0.22}, 'A', 'T', 'V', 'B'},
  };
  for (auto &c : cases) {
    Motif *m = made.make(1);
    for (int b = 0; b < 4; b++) m->cells[0][b].logp = std::log(c.p[b]);
    getConsensus(1, m);
    EXPECT_EQ(m->con[0], c.con);
    EXPECT_EQ(m->rcon[0], c.rcon);
    EXPECT_EQ(m->deg[0], c.deg);
    EXPECT_EQ(m->rdeg[0], c.rdeg);
  }
}

TEST(GetConsensus, EveryDegenerateSet) {
  // The IUPAC letter of each set of bases (A 1, C 2, G 4, T 8) and of its
  // complementary set.
  const char *deg = "NACMGRSVTWYHKDBN";
  const char *rdeg = "NTGKCYSBAWRDMHVN";
  for (int set = 0; set < 16; set++) {
    Motif *m = made.make(1);
    for (int b = 0; b < 4; b++) m->cells[0][b].logp = std::log(set >> b & 1 ? 0.3 : 0.2);
    getConsensus(1, m);
    EXPECT_EQ(m->deg[0], deg[set]) << set;
    EXPECT_EQ(m->rdeg[0], rdeg[set]) << set;
    EXPECT_EQ(kDegenerate[set], deg[set]);
    EXPECT_EQ(kRevDegenerate[set], rdeg[set]);
  }
}

TEST(GetConsensus, ReverseStringsFromTheFarEnd) {
  const int base[5] = {0, 0, 1, 2, 3};  // AACGT
  Motif *m = made.make(5);
  for (int i = 0; i < 5; i++)
    for (int b = 0; b < 4; b++) m->cells[i][b].logp = std::log(b == base[i] ? 0.7 : 0.1);
  getConsensus(5, m);
  EXPECT_STREQ(m->con, "AACGT");
  EXPECT_STREQ(m->rcon, "ACGTT");
  EXPECT_STREQ(m->deg, "AACGT");
  EXPECT_STREQ(m->rdeg, "ACGTT");
}

// The row of one column of counts (pseudocounts 0) as printMotif writes it.
static std::string rowOf(const int counts[4]) {
  Capture out;
  Input in = plainInput(1);
  Motif *m = made.make(1);
  m->siteNum = counts[0] + counts[1] + counts[2] + counts[3];
  for (int b = 0; b < 4; b++) m->cells[0][b].count = counts[b];
  printMotif(out.f, m, &in, 1);
  std::string s = out.text();
  size_t at = s.find(kColumns) + strlen(kColumns);
  return s.substr(at);
}

TEST(PrintMotif, RowLettersFromTheCounts) {
  const int a[4] = {15, 3, 1, 1};
  EXPECT_EQ(rowOf(a), "1     75.00  15.00   5.00   5.00      A    T    A    T\n");
  const int ac[4] = {9, 9, 1, 1};  // equal highest: A wins over C
  EXPECT_EQ(rowOf(ac), "1     45.00  45.00   5.00   5.00      A    T    M    K\n");
  const int gt[4] = {1, 1, 8, 10};  // exactly G and T above 0.25
  EXPECT_EQ(rowOf(gt), "1      5.00   5.00  40.00  50.00      T    A    K    M\n");
  const int none[4] = {1, 1, 1, 1};
  EXPECT_EQ(rowOf(none), "1     25.00  25.00  25.00  25.00      A    T    N    N\n");
}

TEST(PrintMotif, PercentFormatting) {
  // The spacing is chosen on the unrounded percentage: two spaces from 10
  // on, three below, even when the value rounds to 10.00. One site in ten
  // gives exp(ln 0.1) * 100, just above 10 (exactly 10 is out of reach of
  // exp).
  const int ten[4] = {1, 9, 0, 0};
  EXPECT_EQ(rowOf(ten).substr(0, 11), "1     10.00");
  const int almost[4] = {99999, 900001, 0, 0};  // 9.9999
  EXPECT_EQ(rowOf(almost).substr(0, 12), "1      10.00");
  const int all[4] = {5, 0, 0, 0};  // 100: eight characters
  EXPECT_EQ(rowOf(all), "1     100.00   0.00   0.00   0.00      A    T    A    T\n");

  // A probability one step below 0.1 (from a pseudocount alone): 9.99...98.
  Capture out;
  Input in = plainInput(1);
  in.pseudo[0] = std::nextafter(0.1, 0.0);
  in.pseudo[1] = 1 - in.pseudo[0];
  in.pseudoSum = 1;
  Motif *m = made.make(1);
  printMotif(out.f, m, &in, 1);
  std::string s = out.text();
  EXPECT_LT(std::exp(m->cells[0][0].logp) * 100, 10.0);
  EXPECT_EQ(s.substr(s.find(kColumns) + strlen(kColumns), 12), "1      10.00");
}

TEST(PrintMotif, HeaderFromTheLastEvaluationTableFromTheCounts) {
  // logp favours C (as a last evaluation with other counts could leave it);
  // the counts favour A.
  Capture out;
  Input in = plainInput(1);
  Motif *m = made.make(1);
  m->siteNum = 4;
  m->cells[0][0].count = 4;
  for (int b = 0; b < 4; b++) m->cells[0][b].logp = std::log(b == 1 ? 0.7 : 0.1);
  getConsensus(1, m);
  printMotif(out.f, m, &in, 3);
  EXPECT_EQ(out.text(), std::string("\nMotif 3: Wid 1; Score -1000.000; Sites 4; Con C; RCon G\n") +
                            kRule + kColumns +
                            "1     100.00   0.00   0.00   0.00      A    T    A    T\n");
}

TEST(PrintAlignment, PositionsNumbersAndNames) {
  World w(">X some description\nACGTTGCA\n>Y\nGGGGCCCC\n", 4, 2, 1);
  Capture out;
  Motif *m = made.make(4);
  Seq *x = w.seq(0), *y = w.seq(1);
  addAlign(x, 1, x->fwd, 0, m);               // forward index 0
  addAlign(x, -1, x->rev, 0, m);              // reverse index 0: the last 4 bases
  addAlign(x, -5, x->rev + 4, 0, m);          // reverse index len - w: position 1
  addAlign(y, 5, y->fwd + 4, 0, m);
  printAlignment(out.f, m->head, &w.in);
  EXPECT_EQ(out.text(),
            ">X some description\tLen 8\tSite #1\tf 1\nACGT\n"
            ">X some description\tLen 8\tSite #2\tr 5\nTGCA\n"
            ">X some description\tLen 8\tSite #3\tr 1\nACGT\n"
            ">Y\tLen 8\tSite #1\tf 5\nCCCC\n");
}

TEST(PrintAlignment, EmptyList) {
  Capture out;
  Input in = plainInput(4);
  printAlignment(out.f, nullptr, &in);
  EXPECT_EQ(out.text(), "");
}
