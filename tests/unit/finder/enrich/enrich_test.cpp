// The known-motif enrichment test: best sites against every window scored
// one by one, the centrality's counts against counting, the tails against
// direct sums, the one pass on any number of threads, the controls' parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "bestsite.h"
#include "packedbest.h"
#include "centrality.h"
#include "enrichcontrols.h"
#include "enrichment.h"
#include "enrichrun.h"
#include "fisher.h"

namespace {

// The remainder of the generator's output gives the same value for a seed with any standard
// library, which the standard distributions do not promise; n must not be zero.
uint64_t draw(std::mt19937_64 &g, uint64_t n) { return g() % n; }

// About one entry in three has its random part stretched eightfold, so some columns are sharp. The
// 0.05 floor keeps every probability above zero and its logarithm finite.
std::vector<ProbColumn> randomColumns(std::mt19937_64 &g, int width) {
  std::vector<ProbColumn> p((size_t)width);
  for (ProbColumn &c : p) {
    double sum = 0;
    for (double &x : c) sum += (x = 0.05 + (double)draw(g, 1000) / 1000.0 * (draw(g, 3) == 0 ? 8 : 1));
    for (double &x : c) x /= sum;
  }
  return p;
}

std::vector<uint8_t> randomCodes(std::mt19937_64 &g, int len, bool others) {
  std::vector<uint8_t> s((size_t)len);
  for (uint8_t &c : s) c = (uint8_t)(others && draw(g, 20) == 0 ? 4 : draw(g, 4));
  return s;
}

// Every window scored on its own: the best at least `least`, the earliest
// on a tie, forward before reverse.
BestSite naiveBest(const ScoreMatrix &f, const ScoreMatrix &r, int32_t shift, const std::vector<uint8_t> &s,
                   int32_t least) {
  BestSite b;
  for (int j = 0; j + f.width <= (int)s.size(); j++) {
    bool other = false;
    for (int i = 0; i < f.width; i++) other = other || s[(size_t)(j + i)] > 3;
    if (other) continue;
    // The shift goes onto the reverse score before it is compared with least, so one threshold
    // serves both strands.
    int32_t fs = windowSteps(f, s.data() + j), rs = windowSteps(r, s.data() + j) + shift;
    if (fs >= least && (b.steps == kNoSite || fs > b.steps)) b = {fs, j, true};
    if (rs >= least && (b.steps == kNoSite || rs > b.steps)) b = {rs, j, false};
  }
  return b;
}

TEST(BestSite, MatchesEveryWindowScoredAlone) {
  std::mt19937_64 g(7);
  std::array<double, 4> bg{0.3, 0.2, 0.2, 0.3};
  for (int width : {1, 3, 4, 5, 6, 9, 10, 12, 25, 26, 31}) {
    for (int round = 0; round < 6; round++) {
      std::vector<ProbColumn> p = randomColumns(g, width);
      ScoreMatrix f = makeScoreMatrix(p, bg), r = makeScoreMatrix(reverseColumns(p), bg);
      int32_t shift = round % 3 == 0 ? 0 : (int32_t)draw(g, 11) - 5;
      BestScorer sc = makeBestScorer(f, r, shift);
      // A sequence one shorter than the motif has no window, one as long has one, and the next has
      // two: the ends of the scan.
      for (int len : {0, width - 1, width, width + 1, 57, 300}) {
        if (len < 0) continue;
        std::vector<uint8_t> s = randomCodes(g, len, round % 2 == 1);
        std::vector<uint16_t> codes((size_t)std::max(0, len - kBestChunk + 1));
        bestChunkCodes(s.data(), len, codes.data());
        for (double pv : {1.0, 1e-2, 1e-4, 1e-9}) {
          int32_t least = pv >= 1.0 ? 0 : stepsThreshold(f, pv);
          BestSite want = naiveBest(f, r, shift, s, least);
          BestSite got = bestSite(sc, s.data(), codes.data(), len, least);
          ASSERT_EQ(got.steps, want.steps) << "width " << width << " len " << len << " p " << pv;
          if (want.steps == kNoSite) continue;
          ASSERT_EQ(got.start, want.start) << "width " << width << " len " << len;
          ASSERT_EQ(got.forward, want.forward) << "width " << width << " len " << len;
        }
      }
    }
  }
}

TEST(PackedBest, LanesHoldTheScalarBest) {
  std::mt19937_64 g(19);
  std::array<double, 4> bg{0.3, 0.2, 0.2, 0.3};
  for (int width : {5, 6, 9, 10, 14, 25, 31}) {
    for (int members : {1, 3, 4}) {
      // Forward at 2k, reverse at 2k + 1. Scorers, and then the pointers to them, are made only
      // when the vector they are taken from is full, since growth could move its elements.
      std::vector<ScoreMatrix> mats;
      mats.reserve(2 * (size_t)members);
      std::vector<BestScorer> scorers;
      for (int k = 0; k < members; k++) {
        std::vector<ProbColumn> p = randomColumns(g, width);
        mats.push_back(makeScoreMatrix(p, bg));
        mats.push_back(makeScoreMatrix(reverseColumns(p), bg));
      }
      for (int k = 0; k < members; k++)
        scorers.push_back(makeBestScorer(mats[2 * (size_t)k], mats[2 * (size_t)k + 1], k % 2 ? -3 : 2));
      std::vector<const BestScorer *> ptrs;
      std::vector<int> ids;
      for (int k = 0; k < members; k++) {
        ASSERT_TRUE(fitsPacked(scorers[(size_t)k])) << width;
        ptrs.push_back(&scorers[(size_t)k]);
        // Ids start at 10 so that an id cannot be mistaken for a lane or a position in the group.
        ids.push_back(10 + k);
      }
      PackedGroup pg = makePackedGroup(ptrs, ids);
      EXPECT_EQ(pg.motif[members - 1], 10 + members - 1);
      if (members < kPackedMotifs) {
        EXPECT_EQ(pg.motif[members], -1);
      }
      for (int len : {width - 1, width, width + 3, 120}) {
        for (bool others : {false, true}) {
          std::vector<uint8_t> s = randomCodes(g, len, others);
          // With width 5 the letters at 0, 4, 8 and so on leave runs of three bases, too short for
          // a window, and the lanes must then agree with the scalar search that there is no site.
          if (others && len >= width)
            for (int i = 0; i < len; i += width - 1) s[(size_t)i] = 4;  // no window without another letter
          std::vector<uint16_t> codes((size_t)std::max(0, len - kBestChunk + 1));
          bestChunkCodes(s.data(), len, codes.data());
          std::array<int32_t, kPackedLanes> lanes;
          packedBest(pg, codes.data(), len, &lanes);
          for (int k = 0; k < members; k++) {
            // Each motif has two lanes, k and k + kPackedMotifs, and the better of them is its
            // best over both strands. The scalar search runs with a least of 0, as packedBest
            // takes no threshold.
            int32_t want = bestSite(scorers[(size_t)k], s.data(), codes.data(), len, 0).steps;
            ASSERT_EQ(std::max(lanes[(size_t)k], lanes[(size_t)(kPackedMotifs + k)]), want)
                << "width " << width << " len " << len << " lane " << k;
          }
        }
      }
    }
  }
  // A motif whose best window would overflow a lane is left out.
  // (40 columns, each spanning the widest range: 40000 steps.)
  std::vector<ProbColumn> wide(40, ProbColumn{0.97, 0.01, 0.01, 0.01});
  ScoreMatrix f = makeScoreMatrix(wide, bg), r = makeScoreMatrix(reverseColumns(wide), bg);
  EXPECT_FALSE(fitsPacked(makeBestScorer(f, r)));
}

TEST(Centrality, CentralStartsCountTheStartsThatAreCentral) {
  for (int len = 1; len <= 61; len++)
    for (int width = 1; width <= 12; width++)
      for (int c : {0, 1, 3, 10, 20}) {
        int64_t n = 0;
        for (int s = 0; s + width <= len; s++) n += isCentral(s, len, width, c);
        ASSERT_EQ(centralStarts(len, width, c), n) << len << " " << width << " " << c;
      }
  // A window of 10 in 200 bases: the centres lie at 4.5 .. 194.5 around 99.5.
  EXPECT_TRUE(isCentral(95, 200, 10, 0));
  // Start 85 has its centre at 89.5, just 10 from 99.5, so the bound itself counts as central;
  // start 84 is 11 away. The central starts are thus 85 to 105, which makes 21.
  EXPECT_TRUE(isCentral(85, 200, 10, 10));
  EXPECT_FALSE(isCentral(84, 200, 10, 10));
  EXPECT_EQ(centralStarts(200, 10, 10), 21);
}

TEST(Centrality, HalfWidthsGrowWhileTheWindowFits) {
  // A half width h is added while the whole span 2h is below the longest sequence: 20 needs 41
  // bases, 50 needs 101. The first, 10, is given even for a single base.
  struct Case {
    int longest;
    std::vector<int> want;
  } cases[] = {
      {1, {10}},       {40, {10}},           {41, {10, 20}},
      {100, {10, 20}}, {101, {10, 20, 50}},  {201, {10, 20, 50, 100}},
      {2000, {10, 20, 50, 100, 200, 500}},   {2001, {10, 20, 50, 100, 200, 500, 1000}},
  };
  for (const Case &c : cases) EXPECT_EQ(centralHalfWidths(c.longest), c.want) << c.longest;
}

TEST(Centrality, BinomialTailIsTheDirectSum) {
  for (int n : {1, 2, 7, 30, 60})
    for (int k = 0; k <= n; k++)
      for (double p : {0.01, 0.1, 0.37, 0.9}) {
        double sum = 0;
        for (int x = k; x <= n; x++) {
          double c = 1;
          for (int i = 0; i < x; i++) c = c * (n - i) / (i + 1);
          sum += c * pow(p, x) * pow(1 - p, n - x);
        }
        double want = std::min(0.0, log10(sum));
        ASSERT_NEAR(log10BinomialUpper(k, n, p), k == 0 ? 0.0 : want, 1e-9) << n << " " << k << " " << p;
      }
  // Far tails stay finite where the probability itself does not fit a double.
  double far = log10BinomialUpper(1000, 1000, 0.01);
  // All 1000 of 1000 at 0.01 has probability 10 to the power -2000, while a double ends near
  // 1e-308, so this fails if the sum is formed before its logarithm is taken.
  EXPECT_NEAR(far, -2000, 1e-6);
}

TEST(Centrality, CentralSitesAreSignificantAndSpreadOnesAreNot) {
  std::vector<int> hw = centralHalfWidths(200);
  CentralCounts central, spread;
  std::mt19937_64 g(3);
  for (int k = 0; k < 100; k++) {
    addCentralSite(&central, hw, 200, 10, 95 + (int)draw(g, 5));
    addCentralSite(&spread, hw, 200, 10, (int)draw(g, 191));
  }
  int chosen = 0;
  // For 200 bases the half widths are 10, 20 and 50. The narrowest gives the smallest chance, 21
  // of 191, and the result adds log10(3) for having tried three.
  double c = centralityLog10p(central, hw, &chosen);
  EXPECT_EQ(chosen, 10);
  // Every site within 10 of the centre: 21 of 191 starts each.
  EXPECT_NEAR(c, 100 * log10(21.0 / 191.0) + log10((double)hw.size()), 1e-6);
  EXPECT_GT(centralityLog10p(spread, hw), -2);
  // The variable chosen still holds 10 here, so the check shows that having no sites resets it to
  // 0, with a p-value of 1.
  CentralCounts none;
  EXPECT_EQ(centralityLog10p(none, hw, &chosen), 0);
  EXPECT_EQ(chosen, 0);
}

TEST(Enrichment, BenjaminiHochbergByDefinition) {
  std::vector<double> p{0.01, 0.04, 0.03, 0.5};
  std::vector<double> lp;
  for (double x : p) lp.push_back(log10(x));
  // The results keep the order of the input. The 0.03 at index 2 has rank 2 and 0.06 of its own,
  // but takes the smaller 0.0533 of rank 3.
  std::vector<double> q = log10BenjaminiHochberg(lp);
  // Sorted 0.01, 0.03, 0.04, 0.5: p n / rank 0.04, 0.06, 0.0533, 0.5, then
  // the smallest from each rank on.
  double want[] = {0.04, 0.04 * 4 / 3, 0.04 * 4 / 3, 0.5};
  for (size_t i = 0; i < p.size(); i++) EXPECT_NEAR(pow(10, q[i]), want[i], 1e-12) << i;
  // Never above 1.
  EXPECT_EQ(log10BenjaminiHochberg({0.0, 0.0})[0], 0.0);
}

// A panel of random motifs with random sequences, positives and controls.
struct Fixture {
  std::vector<MotifMatrix> db;
  // Owns the letters that pos and ctl point into, so it must live as long as they do and its
  // sequences must not change size.
  std::vector<std::vector<uint8_t>> store;
  CodeSeqs pos, ctl;
  std::vector<uint8_t> pp, cp;
};

Fixture makeFixture(uint64_t seed, int motifs, int positives, int controls) {
  std::mt19937_64 g(seed);
  Fixture x;
  for (int k = 0; k < motifs; k++) x.db.push_back({"M" + std::to_string(k), "", randomColumns(g, 4 + (int)draw(g, 14))});
  // Too narrow for a chunk, and too wide for 16-bit lanes: scored alone.
  x.db.push_back({"narrow", "", randomColumns(g, 3)});
  std::vector<ProbColumn> sharp;
  for (int i = 0; i < 40; i++) {
    ProbColumn c{0.01, 0.01, 0.01, 0.01};
    c[(size_t)(i * 7 % 4)] = 0.97;
    sharp.push_back(c);
  }
  x.db.push_back({"wide", "", sharp});
  for (int k = 0; k < positives + controls; k++) x.store.push_back(randomCodes(g, 20 + (int)draw(g, 180), true));
  // The sequences are all in store before pointers to them are taken. Each side counts its own
  // index from 0 for heldOutIndex, so controls are split like the positives.
  for (int k = 0; k < positives + controls; k++) {
    CodeSeqs &s = k < positives ? x.pos : x.ctl;
    s.codes.push_back(x.store[(size_t)k].data());
    s.lens.push_back((int)x.store[(size_t)k].size());
    (k < positives ? x.pp : x.cp).push_back(heldOutIndex(k < positives ? k : k - positives));
  }
  return x;
}

TEST(Enrichment, OnePassCountsEveryLevelOnAnyThreads) {
  Fixture x = makeFixture(11, 9, 300, 250);
  std::array<double, 4> bg{0.25, 0.25, 0.25, 0.25};
  MotifPanel panel;
  makeMotifPanel(x.db, bg, enrichLevels(), 3, &panel);
  std::vector<int> hw = centralHalfWidths(200);
  PassCounts one = countPass(panel, {&x.pos, x.pp, true}, {&x.ctl, x.cp, false}, hw, 1);
  PassCounts many = countPass(panel, {&x.pos, x.pp, true}, {&x.ctl, x.cp, false}, hw, 7);
  ASSERT_EQ(one.hits, many.hits);
  size_t nl = enrichLevels().size();
  for (size_t m = 0; m < x.db.size(); m++) {
    const ScoreMatrix &f = panel.mats[2 * m], &r = panel.mats[2 * m + 1];
    // The shift makes both strands reach the 1e-3 level at the same steps: with thresholds of 50
    // forward and 48 reverse it is 2, and a reverse score of 48 counts as 50.
    int32_t shift = stepsThreshold(f, 1e-3) - stepsThreshold(r, 1e-3);
    std::vector<int64_t> want(4 * nl, 0);
    CentralCounts cen;
    for (int side = 0; side < 2; side++) {
      const CodeSeqs &s = side ? x.ctl : x.pos;
      const std::vector<uint8_t> &part = side ? x.cp : x.pp;
      for (size_t q = 0; q < s.codes.size(); q++) {
        std::vector<uint8_t> codes(s.codes[q], s.codes[q] + s.lens[q]);
        // The best site is sought once, from 0 steps up, then held against each level's threshold;
        // a sequence gives at most one hit to a level.
        BestSite b = naiveBest(f, r, shift, codes, 0);
        for (size_t l = 0; l < nl; l++)
          if (b.steps != kNoSite && b.steps >= panel.thresholds[m][l]) {
            // The groups run positives training, positives held out, controls training, controls
            // held out, each with its levels together. With four levels a held-out control at
            // level 1 goes to (2 + 1) * 4 + 1 = 13.
            want[(size_t)(2 * side + part[q]) * nl + l]++;
            if (side == 0 && l == 1) addCentralSite(&cen, hw, s.lens[q], f.width, b.start);
          }
      }
    }
    for (size_t i = 0; i < 4 * nl; i++) ASSERT_EQ(one.hits[m * 4 * nl + i], want[i]) << "motif " << m;
    const CentralCounts &got = one.central[m * nl + 1], &other = many.central[m * nl + 1];
    EXPECT_EQ(got.sites, cen.sites);
    EXPECT_EQ(got.starts, cen.starts);
    EXPECT_EQ(got.central, cen.central);
    EXPECT_EQ(got.centralStarts, cen.centralStarts);
    EXPECT_EQ(other.central, cen.central);
  }
}

TEST(Enrichment, LevelChosenOnTrainingCountedOnHeldOut) {
  MotifPanel panel;
  std::vector<MotifMatrix> db{{"A", "", {{0.7, 0.1, 0.1, 0.1}, {0.1, 0.7, 0.1, 0.1}, {0.1, 0.1, 0.7, 0.1},
                                         {0.1, 0.1, 0.1, 0.7}, {0.7, 0.1, 0.1, 0.1}}}};
  makeMotifPanel(db, {0.25, 0.25, 0.25, 0.25}, enrichLevels(), 1, &panel);
  PassCounts c;
  // Groups: positives training, held out, controls training, held out;
  // levels 1e-3 .. 1e-6 (hits only fall). Training is best at the second.
  c.hits = {90, 60, 50, 0,   30, 20, 10, 0,  80, 20, 5, 0,   70, 10, 2, 0};
  int64_t pos[2] = {100, 40}, ctl[2] = {100, 80};
  EnrichResult r = enrichFromCounts(panel, c, pos, ctl, true, {});
  ASSERT_EQ(r.rows.size(), 1u);
  const EnrichRow &row = r.rows[0];
  double train[4];
  // Index l holds the training positives and 8 + l the training controls. Index 2 wins, 50 of 100
  // against 5 of 100, so the row must report the held-out 10 of 40 and 2 of 80.
  for (int l = 0; l < 4; l++) train[l] = log10FisherUpper(c.hits[(size_t)l], 100, c.hits[(size_t)(8 + l)], 100);
  int best = (int)(std::min_element(train, train + 4) - train);
  EXPECT_EQ(row.level, best);
  EXPECT_EQ(row.hits, c.hits[(size_t)(4 + best)]);
  EXPECT_EQ(row.total, 40);
  EXPECT_EQ(row.controlHits, c.hits[(size_t)(12 + best)]);
  EXPECT_EQ(row.controlTotal, 80);
  // The level was picked without these counts, so the held-out p-value needs no correction for the
  // four tried.
  EXPECT_DOUBLE_EQ(row.log10p, log10FisherUpper(row.hits, 40, row.controlHits, 80));
  EXPECT_DOUBLE_EQ(row.log10E, row.log10p);  // one motif
  EXPECT_FALSE(r.centred);
  // In-sample: chosen and counted on both parts, the p-value times the levels.
  EnrichResult in = enrichFromCounts(panel, c, pos, ctl, false, {});
  double all[4];
  for (int l = 0; l < 4; l++)
    all[l] = log10FisherUpper(c.hits[(size_t)l] + c.hits[(size_t)(4 + l)], 140,
                                     c.hits[(size_t)(8 + l)] + c.hits[(size_t)(12 + l)], 180);
  int l = (int)(std::min_element(all, all + 4) - all);
  EXPECT_EQ(in.rows[0].level, l);
  // The same counts chose the level and gave the p-value, so it pays for four tries; the minimum
  // keeps it at 1 or below.
  EXPECT_NEAR(in.rows[0].log10p, std::min(0.0, all[l] + log10(4.0)), 1e-12);
  EXPECT_EQ(in.rows[0].total, 140);
}

TEST(EnrichControls, ShuffledCopiesFollowTheirPositives) {
  Fixture x = makeFixture(5, 1, 600, 0);
  ControlSet c;
  ControlSettings s{9, 3, 20000, 4};
  enrichmentControls(x.pos, x.pp, true, nullptr, s, &c);
  ASSERT_EQ(c.copies, controlCopies(600));
  ASSERT_EQ(c.seqs.codes.size(), 600u * (size_t)c.copies);
  for (size_t j = 0; j < c.seqs.codes.size(); j++) {
    // Copies of one positive lie next to each other: with 3 copies, controls 3, 4 and 5 come from
    // positive 1.
    size_t src = j / (size_t)c.copies;
    // A copy shares its positive's part; in the other part it would carry the composition of a
    // training sequence into the held-out counts.
    ASSERT_EQ(c.part[j], x.pp[src]);
    ASSERT_EQ(c.seqs.lens[j], x.pos.lens[src]);
    std::array<int, 5> a{}, b{};
    for (int i = 0; i < c.seqs.lens[j]; i++) {
      a[c.seqs.codes[j][i]]++;
      b[x.pos.codes[src][i]]++;
    }
    ASSERT_EQ(a, b) << "copy " << j;
  }
  // The same copies on one thread; at most maxControls of them.
  ControlSet one, few;
  // The random draws must not depend on how the work is shared among threads, so the bytes are
  // equal, not just the composition.
  enrichmentControls(x.pos, x.pp, true, nullptr, {9, 3, 20000, 1}, &one);
  EXPECT_EQ(one.store, c.store);
  enrichmentControls(x.pos, x.pp, true, nullptr, {9, 3, 250, 2}, &few);
  EXPECT_EQ(few.seqs.codes.size(), 250u);
  // The user's controls: every fifth held out, or none without a split.
  Fixture y = makeFixture(6, 1, 10, 13);
  ControlSet user, whole;
  enrichmentControls(y.pos, y.pp, true, &y.ctl, s, &user);
  ASSERT_EQ(user.part.size(), 13u);
  for (size_t j = 0; j < 13; j++) EXPECT_EQ(user.part[j], j % 5 == 4) << j;
  enrichmentControls(y.pos, y.pp, false, &y.ctl, s, &whole);
  EXPECT_EQ(std::count(whole.part.begin(), whole.part.end(), 1), 0);
}

TEST(EnrichRun, InputSequencesPutTheHeldOutBack) {
  // 12 sequences as the hold-out reads them: 10 searched, 2 held out (the
  // fifth and the tenth).
  std::vector<Seq> kept(10), held(2);
  std::vector<uint8_t> letters(12);
  int k = 0, h = 0;
  for (int i = 0; i < 12; i++) {
    Seq &s = i % 5 == 4 ? held[(size_t)h++] : kept[(size_t)k++];
    s = Seq{};
    letters[(size_t)i] = (uint8_t)i;
    s.letters = &letters[(size_t)i];
    s.len = i + 1;
  }
  // The links are set after the loop above, since s = Seq{} would clear them; neither vector grows
  // later, so the addresses hold.
  for (size_t i = 0; i + 1 < kept.size(); i++) kept[i].next = &kept[i + 1];
  held[0].next = &held[1];
  // The merge has to put one held-out sequence back after every four kept ones, and the two kept
  // ones left over at the end.
  CodeSeqs all = inputSequences(&kept[0], &held[0]);
  ASSERT_EQ(all.codes.size(), 12u);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(all.lens[(size_t)i], i + 1);
    EXPECT_EQ(*all.codes[(size_t)i], i);
  }
  EXPECT_EQ(inputSequences(&kept[0], nullptr).codes.size(), 10u);
}

TEST(EnrichOut, ConsensusIsTheMostLikelyLetter) {
  MotifMatrix m{"x", "", {{0.7, 0.1, 0.1, 0.1}, {0.25, 0.25, 0.25, 0.25}, {0.1, 0.1, 0.1, 0.7}, {0.1, 0.4, 0.4, 0.1}}};
  // On a tie the earlier letter wins: four equal values give A, and C and G at 0.4 each give C.
  EXPECT_EQ(consensusOf(m), "AATC");
}

}  // namespace
