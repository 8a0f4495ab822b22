#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "finder_search.h"
#include "seeds.h"

TEST(Match, Results) {
  const uint8_t seed[6] = {0, 1, 2, 3, 0, 1};
  const uint8_t same[6] = {0, 1, 2, 3, 0, 1};
  const uint8_t two[6] = {0, 1, 2, 3, 3, 3};
  EXPECT_EQ(match(seed, same, 6, 0), -1);
  EXPECT_EQ(match(seed, same, 6, -1), -1);  // threshold above the width: identical only
  EXPECT_EQ(match(seed, two, 6, 2), 1);
  EXPECT_EQ(match(seed, two, 6, 1), 0);
  EXPECT_EQ(match(seed, two, 6, -1), 0);
}

TEST(Match, StopsAtTheFirstMismatchBeyondTheAllowance) {
  const uint8_t seed[10] = {};
  // Only two codes exist: differing at positions 0 and 1 with an allowance
  // of 1 must decide there (the sanitizers catch a read past them).
  uint8_t *win = new uint8_t[2]{1, 2};
  EXPECT_EQ(match(seed, win, 10, 1), 0);
  delete[] win;
}

// Offers a motif of score x as the seed stage does: it enters only when it
// beats the worst candidate.
static Motif *offer(World &w, double x) {
  Motif *m = w.scratch;
  m->score = x;
  if (x > w.slots[0]->score) insertSeed(w.slots.data(), &w.scratch, w.in.mtfCand);
  return m;
}

static std::vector<double> scores(World &w) {
  std::vector<double> v;
  for (Motif *m : w.slots) v.push_back(m->score);
  return v;
}

TEST(InsertSeed, Example25324) {
  World w(">a\nACGT\n", 4, 1, 3);
  Motif *first = offer(w, 2.0);
  offer(w, 5.0);
  offer(w, 3.0);
  EXPECT_EQ(scores(w), (std::vector<double>{2.0, 3.0, 5.0}));
  EXPECT_EQ(w.slots[0], first);
  Motif *fourth = offer(w, 2.0);  // only equals the worst: stays out
  EXPECT_EQ(w.scratch, fourth);
  EXPECT_EQ(scores(w), (std::vector<double>{2.0, 3.0, 5.0}));
  offer(w, 4.0);
  EXPECT_EQ(scores(w), (std::vector<double>{3.0, 4.0, 5.0}));
  EXPECT_EQ(w.scratch, first);  // the replaced 2.0 is the new scratch motif
}

TEST(InsertSeed, Example144) {
  World w(">a\nACGT\n", 4, 1, 3);
  Motif *one = offer(w, 1.0);
  Motif *earlier = offer(w, 4.0);
  Motif *later = offer(w, 4.0);
  EXPECT_EQ(w.slots[0], one);
  EXPECT_EQ(w.slots[1], later);
  EXPECT_EQ(w.slots[2], earlier);
  for (Motif *m : w.slots) EXPECT_EQ(m->seeded, 1);
}

TEST(InsertSeed, FreshSlotsStayAtTheBottom) {
  World w(">a\nACGT\n", 4, 1, 4);
  offer(w, 0.5);
  offer(w, -3.0);
  EXPECT_EQ(scores(w), (std::vector<double>{-1000, -1000, -3.0, 0.5}));
  EXPECT_EQ(w.seeded(), 2);
  EXPECT_EQ(w.slots[0]->seeded + w.slots[1]->seeded, 0);
}

// AAAATTTTAAAA, width 4, identical windows only: the distinct words up to
// reverse complement are AAAA/TTTT, AAAT/ATTT, AATT, TTTA/TAAA and TTAA.
TEST(EnumerateSeed, EachWordAndItsReverseComplementOnce) {
  World w(">a\nAAAATTTTAAAA\n", 4, 1, 100);
  w.in.minMatch = 5;
  findCandidateMtf(&w.in, w.head, w.slots.data(), &w.scratch);
  EXPECT_EQ(w.seeded(), 5);
  std::map<std::string, std::vector<std::pair<int, std::string>>> bySeed;
  for (Motif *m : w.slots)
    if (m->seeded) bySeed[letters(m->head->codes, 4)] = sites(m, 4);
  using S = std::vector<std::pair<int, std::string>>;
  // Site order: by window start, forward before reverse at each start.
  EXPECT_EQ(bySeed["AAAA"], (S{{1, "AAAA"}, {-5, "AAAA"}, {9, "AAAA"}}));
  EXPECT_EQ(bySeed["AAAT"], (S{{2, "AAAT"}, {-6, "AAAT"}}));
  // A palindrome: two sites at the same place, one on each strand.
  EXPECT_EQ(bySeed["AATT"], (S{{3, "AATT"}, {-7, "AATT"}}));
  // Reverse window 1 (start 1) comes before forward window 5.
  EXPECT_EQ(bySeed["TTTA"], (S{{-2, "TTTA"}, {6, "TTTA"}}));
  EXPECT_EQ(bySeed["TTAA"], (S{{-3, "TTAA"}, {7, "TTAA"}}));
  EXPECT_EQ(bySeed.count("TTTT"), 0u);
  // Every window is flagged on both strands.
  Seq *s = w.seq(0);
  for (int k = 0; k < 9; k++) {
    EXPECT_EQ(s->fwdUsed[k], 1) << k;
    EXPECT_EQ(s->revUsed[k], 1) << k;
  }
}

TEST(EnumerateSeed, MismatchedWindowsStayAvailableAsSeeds) {
  // Width 4, one mismatch allowed. Forward AAAA AAAC AACC ACCC CCCC, reverse
  // GGGG GGGT GGTT GTTT TTTT: AAAA's motif takes AAAC, which is a seed of
  // its own all the same; the reverse words are the complements of the
  // forward ones and are all flagged.
  World w(">a\nAAAACCCC\n", 4, 1, 100);
  w.in.minMatch = 3;
  findCandidateMtf(&w.in, w.head, w.slots.data(), &w.scratch);
  using S = std::vector<std::pair<int, std::string>>;
  std::set<S> motifsFound;
  for (Motif *m : w.slots)
    if (m->seeded) motifsFound.insert(sites(m, 4));
  EXPECT_EQ(motifsFound, (std::set<S>{
                             {{1, "AAAA"}, {2, "AAAC"}},
                             {{1, "AAAA"}, {2, "AAAC"}, {3, "AACC"}},
                             {{2, "AAAC"}, {3, "AACC"}, {4, "ACCC"}},
                             {{3, "AACC"}, {4, "ACCC"}, {5, "CCCC"}},
                             {{4, "ACCC"}, {5, "CCCC"}},
                         }));
}

TEST(EnumerateSeed, ShortTopSequenceSuppliesNothing) {
  World w(">short\nACG\n>b\nACGTTT\n", 4, 2, 100);
  w.in.minMatch = 5;
  findCandidateMtf(&w.in, w.head, w.slots.data(), &w.scratch);
  for (Motif *m : w.slots)
    for (Align *a = m->head; a; a = a->next) EXPECT_EQ(a->seq, w.seq(1));
  // ACGT (palindrome), CGTT/AACG, GTTT/AAAC.
  EXPECT_EQ(w.seeded(), 3);
}

TEST(EnumerateSeed, SitesOfAllTopSequencesInListOrder) {
  World w(">a\nACGTCA\n>b\nTGACGT\n>c\nACGTCA\n", 4, 2, 100);
  w.in.minMatch = 5;
  findCandidateMtf(&w.in, w.head, w.slots.data(), &w.scratch);
  Motif *acgt = nullptr;
  for (Motif *m : w.slots)
    if (m->seeded && letters(m->head->codes, 4) == "ACGT") acgt = m;
  ASSERT_NE(acgt, nullptr);
  // a: ACGT at forward 0 and, as a palindrome, reverse 2; b: forward 2 and
  // reverse 0. The third sequence is not a top sequence.
  std::vector<std::pair<const Seq *, int>> got;
  for (Align *a = acgt->head; a; a = a->next) got.push_back({a->seq, sitePos(a)});
  EXPECT_EQ(got, (std::vector<std::pair<const Seq *, int>>{
                     {w.seq(0), 1}, {w.seq(0), -3}, {w.seq(1), -1}, {w.seq(1), 3}}));
  EXPECT_EQ(acgt->siteNum, 4);
  EXPECT_DOUBLE_EQ(acgt->bgSum, 16 * std::log(0.25));
}

TEST(FindCandidateMtf, ArrayAscendsAndSeedMotifsAreScored) {
  World w(">a\nACGTTGCAGTACGTTGCAGG\n>b\nTTACGTTGCAGTCC\n>c\nGGGACGTAGCAGTA\n", 6, 3, 8);
  findCandidateMtf(&w.in, w.head, w.slots.data(), &w.scratch);
  for (int i = 1; i < 8; i++) EXPECT_LE(w.slots[i - 1]->score, w.slots[i]->score);
  for (Motif *m : w.slots) {
    if (!m->seeded) continue;
    // Each seed motif holds its own evaluation and its counted sites.
    double s = m->score;
    int n = 0;
    for (Align *a = m->head; a; a = a->next) n++;
    EXPECT_EQ(n, m->siteNum);
    EXPECT_EQ(motifInfo(m, &w.in), s);
  }
}
