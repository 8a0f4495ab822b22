#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "finder_search.h"
#include "refinestage.h"
#include "scan.h"

namespace {

// A candidate built by hand in slot `slot` from windows of the world's
// sequences: (sequence index, pos) pairs, counted and listed in that order.
static Motif *build(World &w, int slot, std::vector<std::pair<int, int>> at) {
  Motif *m = w.slots[slot];
  clearMotif(m, &w.in);
  m->seeded = 1;
  for (auto &p : at) {
    Seq *s = w.seq(p.first);
    int k = p.second > 0 ? p.second - 1 : -p.second - 1;
    const uint8_t *codes = p.second > 0 ? s->fwd + k : s->rev + k;
    double bg = p.second > 0 ? s->fwdBg[k] : s->revBg[k];
    addAlign(s, p.second, codes, bg, m);
    addSegment(m, codes, w.in.width, bg, 1);
  }
  motifInfo(m, &w.in);
  return m;
}

static int listLength(const Motif *m) {
  int n = 0;
  for (const Align *a = m->head; a; a = a->next) n++;
  return n;
}

TEST(Scanning, KeepsWindowsThatRaiseTheScore) {
  // Two AAAA sites: logp of A ln(2.75/5), of the others ln(0.75/5). The
  // window AAAA tests at 4 ln(2.75/5) - 4 ln(0.25) = 3.15, above the cut-off
  // 3; any window with another base at most 1.85 before and, once AAAA is
  // in (logp ln(3.75/6) and ln(0.75/6)), at most 2.05 after.
  World w(">t1\nAAAAGG\n>t2\nCAAAAC\n>s\nGGAAAAGGGG\n", 4, 2, 1);
  w.in.scanCut = 3.0;
  Motif *m = build(w, 0, {{0, 1}, {1, 2}});
  double before = m->score;
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(sites(m, 4), (std::vector<std::pair<int, std::string>>{
                             {1, "AAAA"}, {2, "AAAA"}, {3, "AAAA"}}));
  EXPECT_EQ(m->tail->seq, w.seq(2));
  EXPECT_EQ(m->siteNum, 3);
  EXPECT_GT(m->score, before);
}

TEST(Scanning, ScoreExactlyZeroIsSkipped) {
  World w(">t1\nAAAAGG\n>s\nGGAAAAGGGG\n", 4, 1, 1);
  Motif *m = build(w, 0, {{0, 1}});
  ASSERT_EQ(m->score, 0.0);  // one site, no -e
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 1);
  // It is still refined at the first pass, since it has a site.
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->lastSiteNum, 1);
  EXPECT_EQ(m->siteNum, 1);  // the last site is never removed without -e
}

TEST(Scanning, UnseededSlotsAreLeftAlone) {
  World w(">t1\nAAAAGG\n>t2\nCAAAAC\n>s\nGGAAAAGGGG\n", 4, 2, 2);
  build(w, 1, {{0, 1}, {1, 2}});
  Motif *fresh = w.slots[0];
  scanning(w.head, &w.in, w.slots.data());
  for (int pass = 0; pass < 5; pass++) refine(&w.in, w.slots.data());
  EXPECT_EQ(fresh->score, -1000);
  EXPECT_EQ(fresh->siteNum, 0);
  EXPECT_EQ(fresh->head, nullptr);
}

TEST(Scanning, ConfirmEqualToTopChangesNothing) {
  World w(">t1\nAAAAGG\n>t2\nCAAAAC\n>s\nGGAAAAGGGG\n", 4, 2, 1);
  Motif *m = build(w, 0, {{0, 1}, {1, 2}});
  w.in.confirmSeq = 2;
  m->score = 1.5;  // not even evaluated again
  m->cells[0][0].logp = 7;
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->score, 1.5);
  EXPECT_EQ(m->cells[0][0].logp, 7);
  EXPECT_EQ(m->siteNum, 2);
}

TEST(Scanning, EvaluatedAtTheStartOfEverySequence) {
  // The last scanned sequence is shorter than the width: no window, but the
  // motif is evaluated there too, which rewrites score and logp.
  World w(">t1\nAAAAGG\n>t2\nCAAAAC\n>s\nACG\n", 4, 2, 1);
  Motif *m = build(w, 0, {{0, 1}, {1, 2}});
  double s = m->score;
  m->score = 1.5;
  m->cells[0][0].logp = 7;
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->score, s);
  EXPECT_NE(m->cells[0][0].logp, 7);
}

TEST(Scanning, CutOffIsStrict) {
  World w(">t1\nAAAAGG\n>t2\nCAAAAC\n>s\nAAAA\n", 4, 2, 1);
  Motif *m = build(w, 0, {{0, 1}, {1, 2}});
  // The test value of the scanned forward window, from the logp of the
  // evaluation made at the start of the sequence.
  motifInfo(m, &w.in);
  Seq *s = w.seq(2);
  double t = seqMtfScore(s->fwd, 4, m->cells) - s->fwdBg[0];
  w.in.scanCut = t;  // equal: not tried
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 2);
  w.in.scanCut = std::nextafter(t, -INFINITY);  // just below: tried and kept
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 3);
  EXPECT_EQ(sitePos(m->tail), 1);
}

TEST(Scanning, EqualEvaluationIsUndone) {
  // Sites whose background sum dwarfs everything: with -e every evaluation
  // comes out as the same number, so the tried window does not raise it.
  World w(">t1\nAAAAGG\n>t2\nCAAAAC\n>s\nAAAA\n", 4, 2, 1);
  w.in.expBases = 500;
  w.in.scanCut = -1e9;
  Motif *m = build(w, 0, {{0, 1}, {1, 2}});
  m->bgSum = -1e300;
  double best = motifInfo(m, &w.in);
  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->score, best);
  EXPECT_EQ(m->siteNum, 2);
  EXPECT_EQ(listLength(m), 2);
  // The rejected windows (AAAA, then TTTT) were counted in for their
  // evaluation: logp describes the last one, the counts two sites.
  EXPECT_EQ(m->cells[0][0].count, 2);
  EXPECT_EQ(m->cells[0][0].logp, std::log((2 + 0.75) / (3 + 3.0)));
  EXPECT_EQ(m->cells[0][3].logp, std::log((1 + 0.75) / (3 + 3.0)));
}

TEST(Scanning, RejectedWindowLeavesItsLogpForTheNextTests) {
  // Three AAAA sites of background -30 score high. The scanned sequence
  // CCCC has two windows: forward CCCC (background -10) passes the cut-off
  // 0 and is rejected; then reverse GGGG (background -8.6) would pass
  // against the logp of three AAAA sites but fails against those left by
  // the rejected window (G is rarer with four sites counted), so it is not
  // tried.
  World w(">t\nAAAAAA\n>s\nCCCC\n", 4, 1, 1);
  w.in.scanCut = 0;
  Seq *t = w.seq(0), *s = w.seq(1);
  for (int k = 0; k < 3; k++) t->fwdBg[k] = -30;
  s->fwdBg[0] = -10;
  s->revBg[0] = -8.6;
  Motif *m = build(w, 0, {{0, 1}, {0, 2}, {0, 3}});
  double base = m->score;
  ASSERT_GT(seqMtfScore(s->rev, 4, m->cells) - s->revBg[0], 0.0);

  Motif *withC = w.extra.make(4);
  clearMotif(withC, &w.in);
  for (int k = 0; k < 3; k++) addSegment(withC, t->fwd + k, 4, -30, 1);
  addSegment(withC, s->fwd, 4, -10, 1);
  double f = motifInfo(withC, &w.in);
  ASSERT_LT(f, base);                                                    // rejected
  ASSERT_LE(seqMtfScore(s->rev, 4, withC->cells) - s->revBg[0], 0.0);  // then fails

  scanning(w.head, &w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 3);
  EXPECT_EQ(m->score, f);  // the last evaluation was the one with CCCC
  EXPECT_EQ(m->cells[0][2].logp, withC->cells[0][2].logp);
}

// Refinement of hand-built motifs of width 4 (even background, no -e):
// sites AAAA with background -10 each and CCCC with background -1.
// Three sites, two AAAA and one CCCC: removing an AAAA lowers the score,
// removing the CCCC raises it.
struct RefineWorld : World {
  RefineWorld() : World(">a\nAAAACCCCAAAA\n", 4, 1, 1) {
    Seq *s = seq(0);
    for (int k = 0; k < 9; k++) s->fwdBg[k] = s->fwd[k] == 0 ? -10 : -1;
  }
};

TEST(Refine, DropsTheLastSiteAndMovesTheTail) {
  RefineWorld w;
  Motif *m = build(w, 0, {{0, 1}, {0, 9}, {0, 5}});  // AAAA AAAA CCCC
  Align *second = m->head->next;
  refine(&w.in, w.slots.data());
  EXPECT_EQ(sites(m, 4), (std::vector<std::pair<int, std::string>>{{1, "AAAA"}, {9, "AAAA"}}));
  EXPECT_EQ(m->tail, second);
  EXPECT_EQ(m->lastSiteNum, 3);
  // The last evaluation was the one without CCCC, which it kept: the score
  // of the two AAAA sites.
  EXPECT_NEAR(m->score, std::log(2.0) * (8 * std::log(2.75 / 5) + 20) / 8, 1e-12);
  // The next pass works on it again (2 sites now, 3 at the start of the
  // last pass) and removes nothing: the score is then the one without the
  // last site, a single site, 0.
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->lastSiteNum, 2);
  EXPECT_EQ(m->siteNum, 2);
  EXPECT_EQ(m->score, 0.0);
  // A pass that finds nothing changed skips it.
  m->score = 4.5;
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->score, 4.5);
}

TEST(Refine, DropsTheFirstSiteAndMovesTheHead) {
  RefineWorld w;
  Motif *m = build(w, 0, {{0, 5}, {0, 1}, {0, 9}});  // CCCC AAAA AAAA
  Align *second = m->head->next;
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->head, second);
  EXPECT_EQ(sites(m, 4), (std::vector<std::pair<int, std::string>>{{1, "AAAA"}, {9, "AAAA"}}));
  EXPECT_EQ(m->siteNum, 2);
  for (int i = 0; i < 4; i++) EXPECT_EQ(m->cells[i][0].count, 2);
}

TEST(Refine, NothingRemovedLeavesTheScoreOfAllButTheLastSite) {
  RefineWorld w;
  Motif *m = build(w, 0, {{0, 1}, {0, 9}, {0, 1}});  // three AAAA
  double full = m->score;
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 3);
  EXPECT_EQ(listLength(m), 3);
  Motif *ref = w.extra.make(4);
  clearMotif(ref, &w.in);
  addSegment(ref, w.seq(0)->fwd, 4, -10, 1);
  addSegment(ref, w.seq(0)->fwd + 8, 4, -10, 1);
  EXPECT_EQ(m->score, motifInfo(ref, &w.in));
  EXPECT_NE(m->score, full);
}

TEST(Refine, UnchangedScoreKeepsTheSite) {
  RefineWorld w;
  w.in.expBases = 500;
  Motif *m = build(w, 0, {{0, 1}, {0, 5}, {0, 9}});
  m->bgSum = -1e300;  // every evaluation gives the same number
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 3);
  EXPECT_EQ(listLength(m), 3);
}

TEST(Refine, ExpectedBasesCanRemoveEverySite) {
  // One site whose score with -e is below 0: its removal (score 0) raises
  // the score; the list is then empty.
  RefineWorld w;
  w.in.expBases = 500;
  Motif *m = build(w, 0, {{0, 5}});
  ASSERT_LT(m->score, 0);
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->head, nullptr);
  EXPECT_EQ(m->tail, nullptr);
  EXPECT_EQ(m->siteNum, 0);
  EXPECT_EQ(m->score, 0.0);
  // Next pass: 0 sites against 1 at the last pass; evaluated, nothing left.
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->lastSiteNum, 0);
  EXPECT_EQ(m->score, 0.0);
}

TEST(Refine, LastSiteStaysWithoutExpectedBases) {
  RefineWorld w;
  Motif *m = build(w, 0, {{0, 5}});
  refine(&w.in, w.slots.data());
  EXPECT_EQ(m->siteNum, 1);
  EXPECT_NE(m->head, nullptr);
  EXPECT_EQ(m->head, m->tail);
}

// Two candidates refined side by side against each refined on its own, on
// random motifs with and without expBases, for one to five passes: the same
// sites in the same order, and the same score, logp, counts and bgSum bit
// for bit. A third candidate is refined with no partner.
TEST(RefinePair, SameAsEachRefinedOnItsOwn) {
  std::mt19937_64 rng(41);
  for (int trial = 0; trial < 60; trial++) {
    std::string text;
    for (int s = 0; s < 4; s++) {
      text += ">s\n";
      for (int k = 0; k < 40; k++) text += "ACGT"[rng() % (trial % 2 ? 2 : 4)];
      text += "\n";
    }
    World a(text, 5, 1, 3), b(text, 5, 1, 3);
    int passes = 1 + trial % 5;
    if (trial % 3 == 0) a.in.expBases = b.in.expBases = 300;
    for (int slot = 0; slot < 3; slot++) {
      std::vector<std::pair<int, int>> at;
      for (int n = 1 + (int)(rng() % 12); n > 0; n--) {
        int k = (int)(rng() % 36);
        at.push_back({(int)(rng() % 4), rng() % 2 ? k + 1 : -(k + 1)});
      }
      build(a, slot, at);
      build(b, slot, at);
    }
    for (int slot = 0; slot < 3; slot++)
      for (int p = 0; p < passes; p++) refineMotif(&a.in, a.slots[slot]);
    refinePair(&b.in, b.slots[0], b.slots[1], passes);
    refinePair(&b.in, b.slots[2], nullptr, passes);
    for (int slot = 0; slot < 3; slot++) {
      Motif *x = a.slots[slot], *y = b.slots[slot];
      ASSERT_EQ(sites(x, 5), sites(y, 5)) << trial;
      EXPECT_EQ(std::memcmp(&x->score, &y->score, sizeof x->score), 0) << trial;
      EXPECT_EQ(std::memcmp(&x->bgSum, &y->bgSum, sizeof x->bgSum), 0);
      EXPECT_EQ(x->siteNum, y->siteNum);
      EXPECT_EQ(x->lastSiteNum, y->lastSiteNum);
      EXPECT_EQ(x->tail == nullptr, y->tail == nullptr);
      for (int i = 0; i < 5; i++)
        for (int c = 0; c < 4; c++) {
          EXPECT_EQ(x->cells[i][c].count, y->cells[i][c].count);
          EXPECT_EQ(std::memcmp(&x->cells[i][c].logp, &y->cells[i][c].logp, sizeof(double)), 0);
        }
    }
  }
}

}  // namespace
