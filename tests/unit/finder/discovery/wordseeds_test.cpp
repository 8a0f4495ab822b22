#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "finder_search.h"
#include "seeds.h"
#include "wordseeds.h"

namespace {

uint8_t code(char c) { return c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : c == 'T' ? 3 : 4; }

uint32_t packed(const std::string &w) {
  uint32_t x = 0;
  for (char c : w) x = x << 2 | code(c);
  return x;
}

std::string revComp(const std::string &w) {
  std::string r(w.rbegin(), w.rend());
  for (char &c : r) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : c;
  return r;
}

// Sequences as text, their codes and masks held here.
struct Texts {
  std::vector<std::string> seqs;
  std::vector<std::vector<uint8_t>> codes, masks;
  MaskedSeqs view(bool withMasks = false) {
    codes.clear();
    for (const std::string &s : seqs) {
      std::vector<uint8_t> c;
      for (char ch : s) c.push_back(code(ch));
      codes.push_back(c);
    }
    MaskedSeqs v;
    for (size_t k = 0; k < codes.size(); k++) {
      v.seqs.codes.push_back(codes[k].data());
      v.seqs.lens.push_back((int)codes[k].size());
      if (withMasks) v.masks.push_back(masks[k].empty() ? nullptr : masks[k].data());
    }
    return v;
  }
};

std::string randomBases(std::mt19937_64 &rng, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "ACGT"[rng() >> 62];
  return s;
}

// Plants a word (or its reverse complement, every other time) at a random
// place.
void plant(std::mt19937_64 &rng, std::string &s, const std::string &word, bool reverse) {
  size_t at = rng() % (s.size() - word.size());
  s.replace(at, word.size(), reverse ? revComp(word) : word);
}

// The count read plainly: the sequences holding the word or its reverse
// complement, over letters that are bases and not masked.
int64_t plainHits(const std::vector<std::string> &seqs, const std::vector<std::vector<uint8_t>> *masks,
                  const std::string &w) {
  int64_t n = 0;
  std::string r = revComp(w);
  for (size_t k = 0; k < seqs.size(); k++) {
    bool found = false;
    for (size_t i = 0; i + w.size() <= seqs[k].size() && !found; i++) {
      std::string sub = seqs[k].substr(i, w.size());
      bool masked = false;
      if (masks && !(*masks)[k].empty())
        for (size_t j = i; j < i + w.size(); j++) masked = masked || (*masks)[k][j];
      found = !masked && (sub == w || sub == r);
    }
    n += found;
  }
  return n;
}

}  // namespace

TEST(WordSeeds, Overlap) {
  struct {
    const char *a, *b;
    bool overlap;
  } cases[] = {
      {"ACGTTGCA", "ACGTTGCA", true},
      {"ACGTTGCA", "CGTTGCAG", true},   // shifted by one
      {"ACGTTGCA", "TACGTTGC", true},   // shifted the other way
      {"ACGTTGCA", "GTTGCAGG", false},  // by two: six of eight in common
      {"ACGTTGCA", "CGTTGC", true},     // inside
      {"ACGTTGCA", "GTTGCAG", true},    // seven: six in common, all but one
      {"ACGTTGCA", "TTGCAGGA", false},
      {"AACCGGTA", "TACCGGTT", true},   // the reverse complement
      {"AACCGGTA", "CCGGTT", true},     // inside the reverse complement
      {"AAAAAAAA", "CCCCCCCC", false},
      {"AAAAAAAA", "TTTTTTTT", true},
  };
  for (auto &c : cases) {
    std::string a = c.a, b = c.b;
    EXPECT_EQ(wordsOverlap(packed(a), (int)a.size(), packed(b), (int)b.size()), c.overlap) << a << " " << b;
    EXPECT_EQ(wordsOverlap(packed(b), (int)b.size(), packed(a), (int)a.size()), c.overlap) << b << " " << a;
  }
}

// Two words planted in the positives (one in half of them, one in a fifth,
// each on either strand) come first, once each, whatever their lengths.
TEST(WordSeeds, PlantedWordsFirstOnceEach) {
  std::mt19937_64 rng(7);
  Texts pos, ctl;
  for (int k = 0; k < 300; k++) {
    std::string s = randomBases(rng, 200);
    if (k % 2 == 0) plant(rng, s, "TTGACGCA", k % 4 == 0);
    if (k % 5 == 1) plant(rng, s, "GGATCCAT", k % 3 == 0);
    pos.seqs.push_back(s);
    ctl.seqs.push_back(randomBases(rng, 200));
  }
  std::vector<EnrichedWord> got = enrichedWords(pos.view(), ctl.view(), 5);
  ASSERT_GE(got.size(), 2u);
  std::set<std::string> first = {wordText(got[0]), wordText(got[1])};
  auto canonical = [](const std::string &w) { return std::min(w, revComp(w)); };
  EXPECT_EQ(first, (std::set<std::string>{canonical("TTGACGCA"), canonical("GGATCCAT")}));
  EXPECT_EQ(got[0].hits, plainHits(pos.seqs, nullptr, "TTGACGCA"));
  // No word kept is a shifted or inner copy of another.
  for (size_t i = 0; i < got.size(); i++)
    for (size_t j = 0; j < i; j++)
      EXPECT_FALSE(wordsOverlap(got[j].word, got[j].len, got[i].word, got[i].len))
          << wordText(got[j]) << " " << wordText(got[i]);
  for (size_t i = 1; i < got.size(); i++) EXPECT_LE(got[i - 1].log10p, got[i].log10p);
}

// Every count the ranking gives, against the plain count, with masks and
// letters that are no base; a sequence holding a word many times counts once.
TEST(WordSeeds, CountsOncePerSequenceOverUnmaskedBases) {
  std::mt19937_64 rng(9);
  Texts pos, ctl;
  for (int k = 0; k < 40; k++) {
    std::string s = randomBases(rng, 60 + (int)(rng() % 80));
    for (int r = 0; r < 3; r++) plant(rng, s, "CCGTAC", r == 1);  // up to three times in one sequence
    if (k % 4 == 0) s[rng() % s.size()] = 'N';
    std::vector<uint8_t> m;
    if (k % 3 == 0) {
      m.assign(s.size(), 0);
      size_t at = rng() % (s.size() - 20);
      std::fill(m.begin() + (long)at, m.begin() + (long)at + 20, 1);
    }
    pos.seqs.push_back(s);
    pos.masks.push_back(m);
    ctl.seqs.push_back(randomBases(rng, 100));
    ctl.masks.push_back({});
  }
  std::vector<EnrichedWord> got = enrichedWords(pos.view(true), ctl.view(true), 1000000, 6, 7);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(wordText(got[0]), "CCGTAC");
  for (const EnrichedWord &w : got) {
    EXPECT_EQ(w.hits, plainHits(pos.seqs, &pos.masks, wordText(w))) << wordText(w);
    EXPECT_EQ(w.controlHits, plainHits(ctl.seqs, nullptr, wordText(w))) << wordText(w);
    EXPECT_GE(w.hits, 2);
    EXPECT_GT(w.hits * 40, w.controlHits * 40);
  }
  // Every copy masked, the planted word is no longer counted.
  for (size_t k = 0; k < pos.seqs.size(); k++) {
    pos.masks[k].assign(pos.seqs[k].size(), 0);
    for (size_t i = 0; i + 6 <= pos.seqs[k].size(); i++) {
      std::string sub = pos.seqs[k].substr(i, 6);
      if (sub == "CCGTAC" || sub == revComp("CCGTAC"))
        std::fill(pos.masks[k].begin() + (long)i, pos.masks[k].begin() + (long)i + 6, 1);
    }
  }
  std::vector<EnrichedWord> masked = enrichedWords(pos.view(true), ctl.view(true), 1000000, 6, 6);
  ASSERT_FALSE(masked.empty());
  for (const EnrichedWord &w : masked) {
    EXPECT_NE(wordText(w), "CCGTAC");
    EXPECT_EQ(w.hits, plainHits(pos.seqs, &pos.masks, wordText(w))) << wordText(w);
  }
}

TEST(WordSeeds, Windows) {
  Texts pos;
  //            0123456789012345678901234567890
  pos.seqs = {"AAAAAAAAAAAA",                     // shorter than the width: none
              "CCCCCGATTACACCCCCCCCCCCCCCCCCC",   // GATTAC at 5
              "GTAATCCCCCCCCCCCCCCCCCCCCCCCCC",   // its reverse complement at 0
              "CCCCCCCCCCCCCCCCCCCCCCCCGATTAC",   // at the end
              "CCCCCCCCCCGATTACCCCCCCCCCCCCCC"};  // a fourth: past perWord
  MaskedSeqs v = pos.view();
  EnrichedWord w{packed("GATTAC"), 6, 4, 0, -3};
  std::vector<SeedWindow> got = wordSeedWindows({w}, v, 14, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].seq, 1);
  EXPECT_EQ(got[0].start, 1);  // centred: 4 bases on each side
  EXPECT_TRUE(got[0].forward);
  EXPECT_EQ(got[1].seq, 2);
  EXPECT_EQ(got[1].start, 0);  // moved inside at the start
  EXPECT_FALSE(got[1].forward);
  EXPECT_EQ(got[2].seq, 3);
  EXPECT_EQ(got[2].start, 16);  // moved inside at the end
  // An odd margin leaves the extra base on the right; a width below the
  // word's its middle.
  EXPECT_EQ(wordSeedWindows({w}, v, 11, 1)[0].start, 3);
  EXPECT_EQ(wordSeedWindows({w}, v, 4, 1)[0].start, 6);
  // A second word giving a window already given adds none.
  EnrichedWord same{packed("CGATTAC"), 7, 4, 0, -2};
  EXPECT_EQ(wordSeedWindows({w, same}, v, 14, 1).size(), 1u);
}

// A word seed gathers the matching windows of the top sequences, as the seed
// stage does, or of as many sequences as asked: a word the top sequences
// lack then gathers its sites where it is.
TEST(WordSeeds, OfferedToTheCandidates) {
  const char *text =
      ">t1\nCCCCTTGACGCACCCC\n>t2\nGGGGGTTGACGCAGGG\n>other\nAAAAATTGACGCAAAAA\n"
      ">late\nCGCGGATCCATCGCG\n>later\nTATGGATCCATTAT\n";
  World world(text, 8, 2, 3);
  std::vector<SeedWindow> seeds = {{2, 5, true}};  // TTGACGCA in the third sequence
  offerSeedWindows(seeds, world.head, &world.in, world.in.topSeq, world.slots.data(), &world.scratch);
  ASSERT_EQ(world.seeded(), 1);
  Motif *best = world.slots[2];
  std::set<std::string> at;
  for (auto &s : sites(best, 8)) at.insert(s.second);
  EXPECT_EQ(best->siteNum, 2);  // its copies in the two top sequences
  EXPECT_EQ(at, (std::set<std::string>{"TTGACGCA"}));
  // Gathering from every sequence finds the third copy too, and a word of
  // the later sequences only (GGATCCAT) its two.
  World all(text, 8, 2, 3);
  offerSeedWindows({{2, 5, false}, {3, 3, true}}, all.head, &all.in, 5, all.slots.data(), &all.scratch);
  ASSERT_EQ(all.seeded(), 2);
  // The sequences where each motif has its word as a site.
  std::set<std::set<std::string>> where;
  for (Motif *m : {all.slots[1], all.slots[2]}) {
    std::set<std::string> names;
    for (const Align *a = m->head; a; a = a->next) {
      std::string l = letters(a->codes, 8);
      if (l == "TTGACGCA" || l == "TGCGTCAA" || l == "GGATCCAT" || l == "ATGGATCC") names.insert(a->seq->name);
    }
    where.insert(names);
  }
  EXPECT_EQ(where, (std::set<std::set<std::string>>{{">t1", ">t2", ">other"}, {">late", ">later"}}));
  // No window flagged: the seed stage still sees every top window.
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < 9; i++) EXPECT_EQ(all.seq(k)->fwdUsed[i] + all.seq(k)->revUsed[i], 0);
}

// With the top sequences to gather from, a window's motif is the seed stage's
// own: the same sites and score.
TEST(WordSeeds, SameMotifAsTheSeedStage) {
  std::mt19937_64 rng(4);
  std::string text;
  for (int k = 0; k < 6; k++) {
    std::string s = randomBases(rng, 60);
    plant(rng, s, k % 2 ? "TTGACGCATG" : "TTGACCCATG", k % 3 == 0);
    text += ">s" + std::to_string(k) + "\n" + s + "\n";
  }
  for (int start : {0, 7, 25, 50}) {
    World mine(text, 10, 4, 1), stage(text, 10, 4, 1);
    offerSeedWindows({{1, start, true}}, mine.head, &mine.in, 4, mine.slots.data(), &mine.scratch);
    uint8_t used = 0;
    enumerateSeed(&stage.scratch, stage.seq(1)->fwd + start, stage.head, &stage.in, &used, 1, stage.slots.data());
    EXPECT_EQ(mine.slots[0]->score, stage.slots[0]->score) << start;
    EXPECT_EQ(sites(mine.slots[0], 10), sites(stage.slots[0], 10)) << start;
  }
}
