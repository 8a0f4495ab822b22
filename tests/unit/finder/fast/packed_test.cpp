#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "finder_search.h"
#include "packedwords.h"
#include "testing.h"
#include "kernels.h"
#include "seedplanes.h"
#include "seeds.h"
#include "seedstage.h"

static std::vector<uint8_t> randomCodes(std::mt19937_64 &rng, int n) {
  std::vector<uint8_t> v((size_t)n);
  for (uint8_t &c : v) c = (uint8_t)(rng() & 3);
  return v;
}

TEST(Packed, WordsAndReverseComplements) {
  const uint8_t acgt[4] = {0, 1, 2, 3};
  EXPECT_EQ(packWindow(acgt, 4), 0xE4u);  // base j in bits 2j, 2j + 1
  // ACGT is its own reverse complement; AAAC's is GTTT.
  EXPECT_EQ(reverseComplementWord(0xE4, 4), 0xE4u);
  const uint8_t aaac[4] = {0, 0, 0, 1}, gttt[4] = {2, 3, 3, 3};
  EXPECT_EQ(reverseComplementWord(packWindow(aaac, 4), 4), packWindow(gttt, 4));
  std::mt19937_64 rng(7);
  for (int w = 4; w <= 25; w++) {
    std::vector<uint8_t> c = randomCodes(rng, w), rc((size_t)w);
    for (int j = 0; j < w; j++) rc[j] = 3 - c[w - 1 - j];
    EXPECT_EQ(reverseComplementWord(packWindow(c.data(), w), w), packWindow(rc.data(), w)) << w;
  }
}

// The packed count against match() on every width and allowance, with
// windows close to the seed so that every outcome occurs.
TEST(Packed, MismatchesAgreeWithMatch) {
  std::mt19937_64 rng(11);
  for (int w = 4; w <= 25; w++)
    for (int trial = 0; trial < 200; trial++) {
      std::vector<uint8_t> a = randomCodes(rng, w), b = a;
      int changes = (int)(rng() % (w + 1));
      for (int c = 0; c < changes; c++) b[rng() % w] = (uint8_t)(rng() & 3);
      int mis = wordMismatches(packWindow(a.data(), w), packWindow(b.data(), w));
      for (int maxMis = -1; maxMis <= w; maxMis++) {
        int r = match(a.data(), b.data(), w, maxMis);
        int expected = mis == 0 ? -1 : mis <= maxMis ? 1 : 0;
        ASSERT_EQ(r, expected) << "w " << w << " maxMis " << maxMis;
      }
    }
}

// The bit planes against the packed count, window by window: sequences of
// every length around the width (none, shorter, exactly one window, several
// chunks), seeds near some window, every allowance, both kernels.
TEST(Packed, SeedPlanesAgreeWithThePackedCount) {
  std::mt19937_64 rng(19);
  for (int w : {4, 5, 10, 13, 16, 25}) {
    std::vector<std::vector<uint8_t>> fwd, rev;
    for (int len : {0, w - 1, w, 3 * w + 1, 300, 1, 700}) {
      fwd.push_back(randomCodes(rng, len));
      std::vector<uint8_t> r((size_t)len);
      for (int j = 0; j < len; j++) r[(size_t)j] = 3 - fwd.back()[(size_t)(len - 1 - j)];
      rev.push_back(r);
    }
    std::vector<Seq> recs(fwd.size());
    std::vector<Seq *> seqs;
    for (size_t t = 0; t < recs.size(); t++) {
      recs[t].fwd = fwd[t].data();
      recs[t].rev = rev[t].data();
      recs[t].len = (int)fwd[t].size();
      seqs.push_back(&recs[t]);
    }
    for (int maxMis = 0; maxMis <= w; maxMis += (maxMis < 4 ? 1 : 5)) {
      SeedPlanes pl;
      buildSeedPlanes(pl, seqs, w, maxMis);
      for (int trial = 0; trial < 6; trial++) {
        std::vector<uint8_t> seed(fwd[4].begin() + trial, fwd[4].begin() + trial + w);
        for (int k = trial % 3; k > 0; k--) seed[rng() % w] = (uint8_t)(rng() & 3);
        uint64_t s = packWindow(seed.data(), w);
        std::vector<uint64_t> f(4 * pl.chunks), r(4 * pl.chunks), pf(f), pr(r);
        // The portable build against the reference below; the AVX2 build
        // against the portable one.
        seedMatchMasksPortable(pl, s, 0, pl.chunks, f.data(), r.data());
        if (__builtin_cpu_supports("avx2")) {
          seedMatchMasksAvx2(pl, s, 0, pl.chunks, pf.data(), pr.data());
          EXPECT_EQ(f, pf);
          EXPECT_EQ(r, pr);
        }
        int matches = 0;
        for (size_t pos = 0; pos < 256 * pl.chunks; pos++) {
          size_t t = 0;
          while (t < seqs.size() && pl.start[t + 1] <= pos) t++;
          int k = t < seqs.size() ? (int)(pos - pl.start[t]) : -1;
          bool inside = k >= 0 && k < windowCount(seqs[t]->len, w);
          for (int strand = 0; strand < 2; strand++) {
            bool want = inside && wordMismatches(s, packWindow((strand ? rev : fwd)[t].data() + k, w)) <= maxMis;
            bool got = ((strand ? r : f)[pos / 64] >> (pos % 64)) & 1;
            ASSERT_EQ(got, want) << "w " << w << " maxMis " << maxMis << " pos " << pos;
            matches += want;
          }
        }
        // An unchanged seed finds its own window.
        if (trial % 3 == 0) {
          EXPECT_GT(matches, 0);
        }
      }
    }
  }
}

// Random worlds, each seeded both ways: slot for slot the same score (bit
// for bit), the same sites in the same order, the same slots left fresh.
// The candidate arrays and used flags of a world seeded one seed at a time
// and of one seeded by the fast stage, slot for slot.
static void expectSameSeedStage(World &ref, World &fast, int nseq, int cand, int w, int trial) {
  for (int i = 0; i < cand; i++) {
    const Motif *a = ref.slots[i], *b = fast.slots[i];
    ASSERT_EQ(a->seeded, b->seeded) << trial << " slot " << i;
    EXPECT_EQ(a->score, b->score) << trial << " slot " << i;
    EXPECT_EQ(a->bgSum, b->bgSum);
    EXPECT_EQ(a->siteNum, b->siteNum);
    EXPECT_EQ(sites(a, w), sites(b, w));
    for (int j = 0; j < w; j++)
      for (int c = 0; c < 4; c++) {
        EXPECT_EQ(a->cells[j][c].count, b->cells[j][c].count);
        EXPECT_EQ(a->cells[j][c].logp, b->cells[j][c].logp);
      }
  }
  for (int s = 0; s < nseq; s++) {
    int nWin = windowCount(ref.seq(s)->len, w);
    for (int k = 0; k < nWin; k++) {
      EXPECT_EQ(ref.seq(s)->fwdUsed[k], fast.seq(s)->fwdUsed[k]);
      EXPECT_EQ(ref.seq(s)->revUsed[k], fast.seq(s)->revUsed[k]);
    }
  }
}

TEST(SeedStageFast, SameCandidateArrayAsOneSeedAtATime) {
  std::mt19937_64 rng(3);
  for (int trial = 0; trial < 40; trial++) {
    int w = 4 + (int)(rng() % 22);
    int nseq = 1 + (int)(rng() % 5);
    std::string text;
    for (int s = 0; s < nseq; s++) {
      text += ">s\n";
      int len = (int)(rng() % 60);
      // A small alphabet now and then: repeated words, palindromes, ties.
      int alphabet = rng() % 3 == 0 ? 2 : 4;
      for (int i = 0; i < len; i++) text += "ACGT"[rng() % alphabet];
      text += "\n";
    }
    int cand = 1 + (int)(rng() % 12);
    World ref(text, w, nseq, cand), fast(text, w, nseq, cand);
    if (ref.in.seqNum == 0) continue;
    if (trial % 4 == 0) ref.in.minMatch = fast.in.minMatch = w + 1;  // identical windows only
    if (trial % 5 == 0) ref.in.expBases = fast.in.expBases = 500;
    findCandidateMtf(&ref.in, ref.head, ref.slots.data(), &ref.scratch);
    findCandidateMtfFast(&fast.in, fast.head, fast.slots.data(), 1 + trial % 4);
    expectSameSeedStage(ref, fast, nseq, cand, w, trial);
  }
}

// Every seed's score as the fast stage counts it against its motif built
// site by site, with a seed that has more sites than a 16-bit lane holds
// (the poly-A word of three long, mostly A sequences matches about 166 000
// windows).
TEST(SeedStageFast, ScoresFromCountsPastTheLaneRange) {
  std::mt19937_64 rng(8);
  std::string text;
  for (int s = 0; s < 3; s++) {
    text += ">a\n";
    for (int i = 0; i < 60000; i++) text += rng() % 50 ? 'A' : "CGT"[rng() % 3];
    text += "\n";
  }
  World w(text, 4, 3, 5);
  int maxMis = w.in.width - w.in.minMatch;
  if (maxMis < 0) maxMis = 0;
  Motif *m = w.extra.make(4);
  int most = 0;
  for (const SeedScore &sc : seedScoresFast(&w.in, w.head, 3)) {
    Seq *seed = w.seq(sc.seq);
    const uint8_t *codes = (sc.strand ? seed->rev : seed->fwd) + sc.start;
    clearMotif(m, &w.in);
    for (int t = 0; t < 3; t++) {
      Seq *q = w.seq(t);
      for (int k = 0; k < windowCount(q->len, 4); k++) {
        if (match(codes, q->fwd + k, 4, maxMis)) addSegment(m, q->fwd + k, 4, q->fwdBg[k], 1);
        if (match(codes, q->rev + k, 4, maxMis)) addSegment(m, q->rev + k, 4, q->revBg[k], 1);
      }
    }
    double want = motifInfo(m, &w.in);
    ASSERT_EQ(std::memcmp(&want, &sc.score, sizeof want), 0) << sc.seq << " " << sc.start;
    most = std::max(most, m->siteNum);
  }
  EXPECT_GT(most, 2 * 65535);
}

// Enough windows for the fast stage's blocks of windows to split one seed's
// sites, a planted word recurring on both sides of the split.
TEST(SeedStageFast, SitesAcrossWindowBlocks) {
  std::mt19937_64 rng(17);
  const int w = 8;
  std::string text = ">s\n";
  for (int i = 0; i < 4300; i++) text += i % 97 < 8 ? "ACGTTGCA"[i % 97] : "ACGT"[rng() % 4];
  text += "\n";
  World ref(text, w, 1, 12), fast(text, w, 1, 12);
  ASSERT_GT(2 * windowCount(ref.seq(0)->len, w), 8192);
  findCandidateMtf(&ref.in, ref.head, ref.slots.data(), &ref.scratch);
  findCandidateMtfFast(&fast.in, fast.head, fast.slots.data(), 3);
  for (int i = 0; i < 12; i++) {
    const Motif *a = ref.slots[i], *b = fast.slots[i];
    ASSERT_EQ(a->seeded, b->seeded) << " slot " << i;
    EXPECT_EQ(a->score, b->score) << " slot " << i;
    EXPECT_EQ(a->bgSum, b->bgSum);
    EXPECT_EQ(a->siteNum, b->siteNum);
    EXPECT_EQ(sites(a, w), sites(b, w));
  }
  EXPECT_GT(ref.slots[11]->siteNum, 45);  // the planted word (45 copies) leads
}
