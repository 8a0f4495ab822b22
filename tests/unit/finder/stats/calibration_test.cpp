// The pieces of the calibrated statistics: the best window and the windows
// at a threshold, the Markov chain of the controls, thresholds tuned on one
// part and counted on another, and the E-value calibrated by null runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "fisher.h"
#include "genomecontrols.h"
#include "strands.h"
#include "hitscan.h"
#include "markovcontrols.h"
#include "nullcalibration.h"
#include "partcontrols.h"
#include "tunedcounts.h"

namespace {

ColumnProbs randomMatrix(std::mt19937_64 &rng, int width) {
  ColumnProbs p((size_t)width);
  for (auto &col : p) {
    double sum = 0;
    for (double &x : col) sum += x = 0.02 + (double)(rng() % 1000) / 1000;
    for (double &x : col) x /= sum;
  }
  return p;
}

std::vector<uint8_t> randomCodes(std::mt19937_64 &rng, int len, int otherEvery) {
  std::vector<uint8_t> s((size_t)len);
  for (uint8_t &c : s) c = (uint8_t)(otherEvery && rng() % otherEvery == 0 ? 4 : rng() % 4);
  return s;
}

TEST(BestWindow, IsTheLargestWindowScoreAndListsTheWindowsAtIt) {
  std::mt19937_64 rng(3);
  const std::array<double, 4> bg = {0.3, 0.2, 0.2, 0.3};
  for (int width : {4, 5, 7, 10, 16, 25}) {
    ColumnProbs p = randomMatrix(rng, width);
    WindowScorer s = makeScorer(p, bg);
    for (int len : {width - 1, width, width + 3, 80}) {
      std::vector<uint8_t> seq = randomCodes(rng, std::max(len, 0), 13);
      std::vector<uint16_t> codes(seq.size());
      chunkCodes(seq.data(), len, s.k, codes.data());
      double want = -INFINITY;
      for (int j = 0; j + width <= len; j++)
        for (bool fwd : {true, false}) want = std::max(want, windowScore(s, seq.data(), j, fwd));
      double got = bestWindowScore(s, codes.data(), len);
      EXPECT_EQ(got, want) << "width " << width << " len " << len;
      if (std::isinf(want)) continue;
      // At the best score: the windows found are those that reach it, and
      // the early-stopping count agrees.
      int found = 0;
      windowsAtLeast(s, codes.data(), len, want, [&](int j, bool fwd) {
        EXPECT_GE(windowScore(s, seq.data(), j, fwd), want);
        found++;
      });
      EXPECT_GE(found, 1);
      EXPECT_TRUE(hasSiteAtLeast(s, codes.data(), len, want));
      EXPECT_FALSE(hasSiteAtLeast(s, codes.data(), len, std::nextafter(want, INFINITY)));
    }
  }
}

CodeSeqs viewOf(const std::vector<std::vector<uint8_t>> &seqs) {
  CodeSeqs v;
  for (const auto &s : seqs) {
    v.codes.push_back(s.data());
    v.lens.push_back((int)s.size());
  }
  return v;
}

TEST(MarkovControls, CountsBothStrandsWithThePseudocount) {
  // One sequence AAC: forward A, A, C and reverse G, T, T; order 1 also AA,
  // AC forward and GT, TT reverse (no word across the N).
  std::vector<std::vector<uint8_t>> seqs = {{0, 0, 1, 4, 2}};
  MarkovChain m = fitMarkovChain(viewOf(seqs), 1, 0.5, 1);
  ASSERT_EQ(m.cumulative.size(), 2u);
  // Order 0: A 2, C 2 (the C and the G's reverse C), G 2, T 2: plus 0.5 each,
  // a quarter each. The reverse strand of A A C N G is C N G T T.
  const std::vector<double> &o0 = m.cumulative[0];
  EXPECT_DOUBLE_EQ(o0[0], 2.5 / 10);
  EXPECT_DOUBLE_EQ(o0[1], 5.0 / 10);
  EXPECT_DOUBLE_EQ(o0[2], 7.5 / 10);
  EXPECT_EQ(o0[3], 1.0);
  // Order 1 after A: AA 1 and AC 1, so A 1.5, C 1.5, G 0.5, T 0.5 of 4.
  const double *afterA = m.cumulative[1].data() + 0 * 4;
  EXPECT_DOUBLE_EQ(afterA[0], 1.5 / 4);
  EXPECT_DOUBLE_EQ(afterA[1], 3.0 / 4);
  EXPECT_DOUBLE_EQ(afterA[2], 3.5 / 4);
  // After G: GT once (reverse strand).
  const double *afterG = m.cumulative[1].data() + 2 * 4;
  EXPECT_DOUBLE_EQ(afterG[2], 1.5 / 3);
}

TEST(MarkovControls, DrawsKeepTheOtherLettersAndFollowTheChain) {
  // Positives that alternate AC..: after A always C, after C always A.
  std::vector<std::vector<uint8_t>> seqs;
  for (int k = 0; k < 50; k++) {
    std::vector<uint8_t> s(100);
    for (int i = 0; i < 100; i++) s[(size_t)i] = i % 2 ? 1 : 0;
    seqs.push_back(s);
  }
  MarkovChain m = fitMarkovChain(viewOf(seqs), 4, 0.5, 4);
  std::vector<uint8_t> like(300, 0);
  for (int i : {0, 40, 41, 299}) like[(size_t)i] = 4;
  std::vector<uint8_t> out(300), again(300);
  RandomStream r = controlStream(5, 1, 2), r2 = controlStream(5, 1, 2);
  drawFromChain(m, like.data(), 300, &r, out.data());
  drawFromChain(m, like.data(), 300, &r2, again.data());
  EXPECT_EQ(out, again);  // one stream, one sequence
  int follows = 0, pairs = 0;
  for (int i = 0; i < 300; i++) {
    EXPECT_EQ(out[(size_t)i] == 4, like[(size_t)i] == 4) << i;
    if (i > 0 && out[(size_t)i] < 4 && out[(size_t)i - 1] < 4 && (out[(size_t)i - 1] == 0 || out[(size_t)i - 1] == 1)) {
      pairs++;
      follows += out[(size_t)i] == 1 - out[(size_t)i - 1];
    }
  }
  // Both strands make GT.. too; after A or C the chain goes on the same way.
  EXPECT_GT(pairs, 100);
  EXPECT_GE(follows, pairs * 95 / 100);
}

TEST(MarkovControls, EachControlFromTheChainOfPositivesAlikeInGc) {
  // 2000 positives of 400 bases, half 20 % GC and half 80 %, in turns:
  // 800000 bases, four shares by GC content. A control is as GC-rich as
  // its own positive, not of the average.
  std::mt19937_64 rng(9);
  std::vector<std::vector<uint8_t>> pos;
  for (int k = 0; k < 2000; k++) {
    std::vector<uint8_t> s(400);
    double gc = k % 2 ? 0.8 : 0.2;
    for (uint8_t &c : s) c = (uint8_t)((double)(rng() % 1000) / 1000 < gc ? 1 + rng() % 2 : 3 * (rng() % 2));
    pos.push_back(s);
  }
  PartControls out;
  makeControls(viewOf(pos), kChainControls, 3, 1, 2000, 4, 1, 4, &out);
  ASSERT_EQ(out.lens.size(), 2000u);
  for (size_t k = 0; k < 2000; k++) {
    const uint8_t *c = out.codes.data() + out.starts[k];
    double gc = (double)std::count_if(c, c + 400, [](uint8_t b) { return b == 1 || b == 2; }) / 400;
    EXPECT_NEAR(gc, k % 2 ? 0.8 : 0.2, 0.12) << k;
  }
}

TEST(MarkovControls, OwnChainBlendsTheSequencesWordsWithThePooledChain) {
  // Pooled: order 1, every transition a quarter. The sequence AAAAC gives,
  // on both strands, after A: A 3, C 1 (forward); after T: T 3 and after G:
  // T 1 (reverse strand GTTTT); after C nothing.
  MarkovChain pooled{1, {{0.25, 0.5, 0.75, 1}, {}}};
  for (int c = 0; c < 4; c++) pooled.cumulative[1].insert(pooled.cumulative[1].end(), {0.25, 0.5, 0.75, 1});
  std::vector<uint8_t> s = {0, 0, 0, 0, 1};
  MarkovChain own = ownChain(pooled, s.data(), 5, 4);
  EXPECT_EQ(own.cumulative[0], pooled.cumulative[0]);
  // After A: (3 + 4 / 4) / 8, (1 + 1) / 8, 1 / 8, 1 / 8.
  const double *afterA = own.cumulative[1].data();
  EXPECT_DOUBLE_EQ(afterA[0], 4.0 / 8);
  EXPECT_DOUBLE_EQ(afterA[1], 6.0 / 8);
  EXPECT_DOUBLE_EQ(afterA[2], 7.0 / 8);
  EXPECT_EQ(afterA[3], 1.0);
  const std::vector<double> afterC(pooled.cumulative[1].begin() + 4, pooled.cumulative[1].begin() + 8);
  EXPECT_EQ(std::vector<double>(own.cumulative[1].begin() + 4, own.cumulative[1].begin() + 8), afterC);
  EXPECT_DOUBLE_EQ(own.cumulative[1][2 * 4 + 2], 3.0 / 5);  // after G: T (1 + 1) of 5, the rest 1 each
  EXPECT_DOUBLE_EQ(own.cumulative[1][3 * 4 + 2], 3.0 / 7);  // after T: T (3 + 1) of 7
  // A large weight is the pooled chain.
  MarkovChain same = ownChain(pooled, s.data(), 5, 1e12);
  for (size_t i = 0; i < 16; i++) EXPECT_NEAR(same.cumulative[1][i], pooled.cumulative[1][i], 1e-9) << i;
}

TEST(MarkovControls, OwnChainControlsKeepWhatSetsTheirSequenceApart) {
  // 400 positives of 300 random bases; every other one holds ten runs of
  // six C. Drawn from the pooled chain, the controls of both kinds hold
  // runs of C alike; drawn from each positive's own chain, those of the
  // positives with runs hold several times more (4.6 times here).
  std::mt19937_64 rng(21);
  std::vector<std::vector<uint8_t>> pos;
  for (int k = 0; k < 400; k++) {
    std::vector<uint8_t> s = randomCodes(rng, 300, 0);
    if (k % 2)
      for (int r = 0; r < 10; r++) std::fill_n(s.begin() + r * 30, 6, (uint8_t)1);
    pos.push_back(s);
  }
  auto runsOfC = [](const PartControls &c, size_t k) {
    const uint8_t *x = c.codes.data() + c.starts[k];
    int n = 0;
    for (int i = 0; i + 6 <= c.lens[k]; i++) n += std::all_of(x + i, x + i + 6, [](uint8_t b) { return b == 1; });
    return n;
  };
  for (ControlKind kind : {kChainControls, kOwnChainControls}) {
    PartControls out;
    makeControls(viewOf(pos), kind, 3, 2, 800, 4, 1, 4, &out);
    ASSERT_EQ(out.lens.size(), 800u);
    int64_t with = 0, without = 0;
    for (size_t k = 0; k < 800; k++) ((k / 2) % 2 ? with : without) += runsOfC(out, k);
    if (kind == kChainControls)
      EXPECT_LT(2 * with, 3 * without) << with << " " << without;
    else
      EXPECT_GT(with, 3 * without) << with << " " << without;
  }
}

TEST(MarkovControls, ShuffledShareGrowsWithTheInputAndShufflesEvenlySpreadPositives) {
  const struct { int64_t seqs; double share; } shares[] = {
      {0, 0}, {999, 0}, {1000, 0}, {1250, 0.125}, {1500, 0.25}, {2000, 0.5}, {8014, 0.5}};
  for (const auto &c : shares) EXPECT_DOUBLE_EQ(shuffledControlShare(c.seqs), c.share) << c.seqs;
  // 40 positives of 200 random bases, 2 controls each: the controls of the
  // positives in the share keep every 5-mer count of theirs (shuffles), the
  // others are chain draws, which keep them by no chance.
  std::mt19937_64 rng(5);
  std::vector<std::vector<uint8_t>> pos;
  for (int k = 0; k < 40; k++) pos.push_back(randomCodes(rng, 200, 0));
  auto words = [](const uint8_t *x, int len) {
    std::map<std::string, int> w;
    for (int i = 0; i + 5 <= len; i++) w[std::string(x + i, x + i + 5)]++;
    return w;
  };
  for (double share : {0.0, 0.25, 0.5}) {
    PartControls out;
    makeControls(viewOf(pos), kOwnChainControls, 0, 2, 80, 4, 1, 3, &out, share);
    ASSERT_EQ(out.lens.size(), 80u);
    int kept = 0;
    for (size_t k = 0; k < 80; k++) {
      const std::vector<uint8_t> &p = pos[k / 2];
      bool same = words(out.codes.data() + out.starts[k], out.lens[k]) == words(p.data(), (int)p.size());
      kept += same;
      // Spread evenly: with a quarter, every fourth positive.
      if (share == 0.25) {
        EXPECT_EQ(same, k / 2 % 4 == 3) << k;
      }
    }
    EXPECT_EQ(kept, (int)(80 * share)) << share;
  }
}

TEST(TunedCounts, ThresholdMinimisesTheTrainingPAndCountsTheHeldOutAtIt) {
  // A width-4 motif of AAAA: scores count the A's of the best window.
  ColumnProbs p(4, {0.97, 0.01, 0.01, 0.01});
  const std::array<double, 4> bg = {0.25, 0.25, 0.25, 0.25};
  auto seq = [](int as) {  // `as` A's then C's: its best window holds min(as, 4) A's
    std::vector<uint8_t> s(8, 1);
    for (int i = 0; i < as; i++) s[(size_t)i] = 0;
    return s;
  };
  // Training: 10 positives with 4 A's, 10 with 3; controls: 2 with 4, 18
  // with 3. The threshold "4 A's" gives 10 of 20 against 2 of 20, "3 A's"
  // 20 of 20 against 20 of 20: the first wins.
  std::vector<std::vector<uint8_t>> tp, tc, hp, hc;
  for (int k = 0; k < 10; k++) tp.push_back(seq(4)), tp.push_back(seq(3));
  for (int k = 0; k < 20; k++) tc.push_back(seq(k < 2 ? 4 : 3));
  for (int k = 0; k < 5; k++) hp.push_back(seq(k < 3 ? 4 : 2));
  for (int k = 0; k < 10; k++) hc.push_back(seq(k < 1 ? 4 : 1));
  CountPart train{viewOf(tp), viewOf(tc)}, held{viewOf(hp), viewOf(hc)};
  for (int threads : {1, 3}) {
    std::vector<TunedCount> t = tunedCounts({p}, bg, train, &held, threads);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].threshold, 4 * log2(0.97 / 0.25), 1e-12);
    EXPECT_EQ(t[0].trainHits, 10);
    EXPECT_EQ(t[0].trainControlHits, 2);
    EXPECT_DOUBLE_EQ(t[0].trainLog10p, log10FisherUpper(10, 20, 2, 20));
    EXPECT_EQ(t[0].heldHits, 3);
    EXPECT_EQ(t[0].heldControlHits, 1);
    EXPECT_DOUBLE_EQ(t[0].log10p, log10FisherUpper(3, 5, 1, 10));
  }
  // Without a held-out part the training p is the result.
  std::vector<TunedCount> alone = tunedCounts({p}, bg, train, nullptr, 2);
  EXPECT_EQ(alone[0].heldHits, -1);
  EXPECT_DOUBLE_EQ(alone[0].log10p, alone[0].trainLog10p);
}

TEST(TunedCounts, KeepsAtLeastTheLeastShareAndSkipsSequencesWithoutWindows) {
  ColumnProbs p(4, {0.97, 0.01, 0.01, 0.01});
  const std::array<double, 4> bg = {0.25, 0.25, 0.25, 0.25};
  // 40 positives: one AAAA (the best threshold alone would keep 1 of 40,
  // under 5 %), one too short to have a window, the rest CCCCCCCC.
  std::vector<std::vector<uint8_t>> tp, tc;
  tp.push_back({0, 0, 0, 0, 1, 1});
  tp.push_back({0, 0});
  for (int k = 0; k < 38; k++) tp.push_back(std::vector<uint8_t>(8, 1));
  for (int k = 0; k < 40; k++) tc.push_back(std::vector<uint8_t>(8, 1));
  std::vector<TunedCount> t = tunedCounts({p}, bg, CountPart{viewOf(tp), viewOf(tc)}, nullptr, 1);
  EXPECT_GE(t[0].trainHits, 2);  // ceil(5 % of 40)
  EXPECT_LT(t[0].threshold, 4 * log2(0.97 / 0.25));
  // No positive with a window at all: no threshold, nothing counted.
  std::vector<std::vector<uint8_t>> none = {{0, 0}, {4, 4, 4, 4, 4}};
  std::vector<TunedCount> n = tunedCounts({p}, bg, CountPart{viewOf(none), viewOf(tc)}, nullptr, 1);
  EXPECT_TRUE(std::isnan(n[0].threshold));
  EXPECT_EQ(n[0].log10p, 0);
}

TEST(NullCalibration, EmpiricalWithinTheNullsATailBeyondThemAndAFloor) {
  // 20 runs of 10 candidates: log10 p from -1 to -10 (20 of each).
  std::vector<double> pooled;
  for (int r = 0; r < 20; r++)
    for (int c = 1; c <= 10; c++) pooled.push_back(-(double)c);
  std::sort(pooled.begin(), pooled.end());
  struct Case {
    double log10p;
    double log10E;
    int64_t atLeast;
  };
  const Case cases[] = {
      {-10, log10(20.0 / 20), 20},  // the 20 at -10: one a run
      {-9.5, log10(20.0 / 20), 20},
      {-5, log10(120.0 / 20), 120},
      {-0.5, log10(200.0 / 20), 200},
      {-10.5, log10(1.0 / 20), 0},  // the top values tie: no tail, one null candidate's worth
  };
  for (const Case &t : cases) {
    CalibratedE e = calibrateAgainstNulls(t.log10p, pooled, 20, -10);
    EXPECT_EQ(e.atLeast, t.atLeast) << t.log10p;
    EXPECT_EQ(e.beyond, t.atLeast == 0) << t.log10p;
    EXPECT_NEAR(e.log10E, t.log10E, 1e-12) << t.log10p;
  }
  // A spread tail: beyond it E falls, never above one null candidate's
  // worth, and far beyond it stops at the floor. No nulls: no tail either.
  std::vector<double> spread;
  for (int r = 0; r < 20; r++)
    for (int c = 1; c <= 10; c++) spread.push_back(-(c + 0.05 * r));
  std::sort(spread.begin(), spread.end());
  double last = log10(1.0 / 20);
  for (double x : {-11.0, -12.0, -20.0, -40.0, -80.0}) {
    CalibratedE e = calibrateAgainstNulls(x, spread, 20, -10);
    EXPECT_TRUE(e.beyond);
    EXPECT_LE(e.log10E, last) << x;
    EXPECT_GE(e.log10E, -10) << x;
    last = e.log10E;
  }
  EXPECT_LT(calibrateAgainstNulls(-20, spread, 20, -10).log10E, log10(1.0 / 20));
  EXPECT_EQ(calibrateAgainstNulls(-1e6, spread, 20, -10).log10E, -10);
  EXPECT_EQ(calibrateAgainstNulls(-3, {}, 20, -10).log10E, log10(1.0 / 20));
}

// A genome of two sequences in blocks of 30 %, 50 % and 70 % GC, with a
// run of N, written to a folder of its own.
struct TestGenome {
  char dir[64] = "/tmp/tolvex_genome_XXXXXX";
  std::string path;
  std::map<std::string, std::string> seqs;
  TestGenome() {
    EXPECT_NE(mkdtemp(dir), nullptr);
    path = std::string(dir) + "/genome.fa";
    std::mt19937_64 rng(11);
    FILE *f = fopen(path.c_str(), "w");
    for (const char *name : {"chrA", "chrB"}) {
      std::string s;
      for (int block = 0; block < 30; block++) {
        double gc = block % 3 == 0 ? 0.3 : block % 3 == 1 ? 0.5 : 0.7;
        for (int i = 0; i < 5000; i++) {
          bool strong = (double)(rng() % 10000) / 10000 < gc;
          s += strong ? "CG"[rng() % 2] : "AT"[rng() % 2];
        }
      }
      for (int i = 0; i < 3000; i++) s[(size_t)(145000 + i)] = 'N';  // past the peaks
      seqs[name] = s;
      fprintf(f, ">%s\n", name);
      for (size_t at = 0; at < s.size(); at += 60) fprintf(f, "%s\n", s.substr(at, 60).c_str());
    }
    fclose(f);
  }
  ~TestGenome() {
    unlink(path.c_str());
    unlink((path + ".fai").c_str());
    rmdir(dir);
  }
};

TEST(GenomicControls, MatchTheGcBinsOfThePositivesAndAvoidEveryPeak) {
  TestGenome tg;
  Genome g;
  openGenome(&g, tg.path.c_str());
  // 60 peak windows of 200 bases spread over both sequences; the positives
  // are their bases.
  std::vector<GenomeSpan> peaks;
  std::vector<std::vector<uint8_t>> pos;
  for (int k = 0; k < 60; k++) {
    GenomeSpan w{k % 2 ? "chrB" : "chrA", 1000 + 2400LL * k, 1200 + 2400LL * k};
    std::vector<uint8_t> codes(200);
    encodeForward(tg.seqs[w.chrom].data() + w.start, codes.data(), 200);
    pos.push_back(codes);
    peaks.push_back(w);
  }
  CodeSeqs positives = viewOf(pos);
  std::map<int, int> want;
  for (const auto &p : pos) want[gcBin(p.data(), 200)] += 2;
  PartControls a, b;
  std::vector<GenomeSpan> where, again;
  EXPECT_EQ(genomicControls(g, peaks, positives, 2, 1000, 7, 1, false, &a, &where), 120);
  ASSERT_EQ(a.lens.size(), 120u);
  std::map<int, int> got;
  for (size_t k = 0; k < a.lens.size(); k++) {
    const uint8_t *c = a.codes.data() + a.starts[k];
    ASSERT_EQ(a.lens[k], 200);
    got[gcBin(c, 200)]++;
    const GenomeSpan &w = where[k];
    // Its bases, at most 10 % N, outside every peak window.
    std::vector<uint8_t> there(200);
    encodeForward(tg.seqs[w.chrom].data() + w.start, there.data(), 200);
    EXPECT_TRUE(std::equal(there.begin(), there.end(), c)) << w.chrom << ":" << w.start;
    EXPECT_LE(std::count(c, c + 200, 4), 20);
    for (const GenomeSpan &p : peaks)
      EXPECT_FALSE(p.chrom == w.chrom && p.start < w.end && w.start < p.end) << w.chrom << ":" << w.start;
  }
  EXPECT_EQ(got, want);
  // The same seed and part give the same windows; another part others.
  genomicControls(g, peaks, positives, 2, 1000, 7, 1, false, &b, &again);
  for (size_t k = 0; k < where.size(); k++) EXPECT_EQ(where[k].start, again[k].start);
  PartControls c;
  std::vector<GenomeSpan> other;
  genomicControls(g, peaks, positives, 2, 1000, 7, 2, false, &c, &other);
  int same = 0;
  for (size_t k = 0; k < where.size(); k++) same += where[k].start == other[k].start;
  EXPECT_LT(same, 5);
  // At most `most`: one copy each of positives spread over the part.
  PartControls few;
  EXPECT_EQ(genomicControls(g, peaks, positives, 2, 30, 7, 1, false, &few, nullptr), 30);
}

TEST(GenomicControls, LeaveOutWhatNoWindowMatches) {
  TestGenome tg;
  Genome g;
  openGenome(&g, tg.path.c_str());
  // A positive of 95 % GC: no block of the genome has windows like it.
  std::vector<std::vector<uint8_t>> pos(1, std::vector<uint8_t>(200, 1));
  for (int i = 0; i < 10; i++) pos[0][(size_t)i * 20] = 0;
  PartControls a;
  EXPECT_EQ(genomicControls(g, {}, viewOf(pos), 3, 100, 1, 1, false, &a, nullptr), 3);
  EXPECT_TRUE(a.lens.empty());
}

}  // namespace
