// The fast stages against the straightforward ones on inputs large enough to
// cross every block the fast stages cut their work into: more than 32
// scanned sequences (the scan's blocks of sequences), top sequences of more
// than 16 x 256 bases (the seed stage's chunk blocks) with more than 256
// seeds (its scoring tasks), sequences of a few hundred bases (the scan's
// runs of 32 windows, the background sums' blocks) and some shorter than
// the width. Every stage's result must be the same bit for bit, under each
// build of the kernels (dispatch.h) and for several thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bgstage.h"
#include "dispatch.h"
#include "finder_search.h"
#include "scan.h"
#include "scanstage.h"
#include "seedplanes.h"
#include "seeds.h"
#include "seedstage.h"
#include "testing.h"

namespace {

uint64_t bitsOf(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// One generated input and the settings of its run.
struct StageCase {
  const char *name;
  int width;
  int nseq;         // sequences in the input
  int top;          // topSeq
  int confirm;      // confirmSeq; 0: every sequence
  int cand;         // mtfCand
  int topLen[2];    // lengths of the top sequences, drawn from [low, high],
  int restLen[2];   // and of the others; every ninth one is at most the width
  double expBases;  // 0: not given
  int bgOrder;
  int planted;      // words planted, with a change or two, in most sequences
  int backbone;     // 0, or the top sequences are pieces of one random
                    // sequence this long, one base in a hundred changed
  unsigned crosses;  // the blocks below the input is checked to cross
  uint64_t seed;
};

// Blocks that not every case crosses (every one has more than 32 scanned
// sequences): the seed stage's blocks of 16 chunks of 256 bases, its
// scoring tasks of 256 seeds, and the background sums' 512 windows.
enum : unsigned { kChunkBlocks = 1, kSeedTasks = 2, kLongSequence = 4 };

void PrintTo(const StageCase &c, std::ostream *os) { *os << c.name; }

const char *kBases = "ACGT";

std::string randomWord(std::mt19937_64 &rng, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += kBases[rng() % 4];
  return s;
}

std::string reverseComplement(const std::string &s) {
  std::string r(s.rbegin(), s.rend());
  for (char &c : r) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
  return r;
}

std::string generateInput(const StageCase &c) {
  std::mt19937_64 rng(c.seed);
  std::vector<std::string> words;
  for (int i = 0; i < c.planted; i++) words.push_back(randomWord(rng, c.width));
  const std::string backbone = randomWord(rng, c.backbone);
  std::string text;
  for (int i = 0; i < c.nseq; i++) {
    const int *range = i < c.top ? c.topLen : c.restLen;
    int len = i % 9 == 4 ? (int)(rng() % (c.width + 1))
                         : range[0] + (int)(rng() % (range[1] - range[0] + 1));
    std::string s;
    if (i < c.top && c.backbone >= len) {
      s = backbone.substr(rng() % (c.backbone - len + 1), len);
      for (char &x : s)
        if (rng() % 100 == 0) x = kBases[rng() % 4];
    } else {
      s = randomWord(rng, len);
    }
    for (const std::string &word : words) {
      if (len < c.width || rng() % 10 >= 6) continue;
      std::string site = rng() % 2 ? word : reverseComplement(word);
      for (int k = (int)(rng() % 3); k > 0; k--) site[rng() % site.size()] = kBases[rng() % 4];
      s.replace(rng() % (len - c.width + 1), site.size(), site);
    }
    text += ">s" + std::to_string(i) + "\n" + s + "\n";
  }
  return text;
}

// A background of uneven probabilities in every row of the four orders, and
// the pseudocounts and match threshold the reader derives from its order-0
// row.
struct Background {
  double bglog[kMarkovCells];
  double pseudo[4];
  int minMatch;
};

Background randomBackground(const StageCase &c) {
  std::mt19937_64 rng(c.seed ^ 0x5bd1e995u);
  std::uniform_real_distribution<double> weight(0.15, 1.0);
  Background b;
  for (int row = 0; row < 85; row++) {
    double p[4], sum = 0;
    for (double &x : p) sum += x = weight(rng);
    for (int k = 0; k < 4; k++) b.bglog[4 * row + k] = std::log(p[k] / sum);
  }
  double pm = 0;
  for (int k = 0; k < 4; k++) {
    double p = std::exp(b.bglog[k]);
    pm += p * p;
    b.pseudo[k] = 3 * p;
  }
  int w = c.width;
  b.minMatch = (int)std::ceil(w * pm + 3 * std::sqrt(w * pm * (1 - pm)));
  return b;
}

// A world of the case's input with its background and settings. The
// window scores the constructor made are of an even background: stale
// until a background stage runs.
struct CaseWorld : World {
  CaseWorld(const std::string &text, const StageCase &c, const Background &b)
      : World(text, c.width, c.top, c.cand) {
    std::memcpy(bg, b.bglog, sizeof bg);
    in.bgOrder = c.bgOrder;
    for (int k = 0; k < 4; k++) in.pseudo[k] = b.pseudo[k];
    in.pseudoSum = 3;
    in.minMatch = b.minMatch;
    in.expBases = c.expBases;
    if (c.confirm) in.confirmSeq = c.confirm;
  }
};

// Every window score of both strands, sequence by sequence.
std::vector<uint64_t> windowScores(World &w) {
  std::vector<uint64_t> v;
  for (Seq *q : seqList(w.head))
    for (int k = 0; k < windowCount(q->len, w.in.width); k++) {
      v.push_back(bitsOf(q->fwdBg[k]));
      v.push_back(bitsOf(q->revBg[k]));
    }
  return v;
}

// The seed flags of the top sequences' windows.
std::vector<uint8_t> usedFlags(World &w) {
  std::vector<uint8_t> v;
  for (int t = 0; t < w.in.topSeq; t++) {
    Seq *q = w.seq(t);
    for (int k = 0; k < windowCount(q->len, w.in.width); k++) {
      v.push_back(q->fwdUsed[k]);
      v.push_back(q->revUsed[k]);
    }
  }
  return v;
}

// What a candidate slot holds, with doubles as their bits and sites by
// sequence index, so that two worlds' slots compare.
struct SlotState {
  int seeded, siteNum, lastSiteNum;
  uint64_t score, bgSum;
  std::vector<int> counts;
  std::vector<uint64_t> logp;
  std::vector<std::vector<int64_t>> sites;  // sequence, position, background bits
  bool tailIsLast;  // tail is the list's last node (null for an empty list)

  bool operator==(const SlotState &o) const {
    return seeded == o.seeded && siteNum == o.siteNum && lastSiteNum == o.lastSiteNum &&
           score == o.score && bgSum == o.bgSum && counts == o.counts && logp == o.logp &&
           sites == o.sites && tailIsLast == o.tailIsLast;
  }
};

std::vector<SlotState> slotStates(World &w) {
  std::map<const Seq *, int> index;
  for (Seq *q : seqList(w.head)) index.emplace(q, (int)index.size());
  std::vector<SlotState> v;
  for (const Motif *m : w.slots) {
    SlotState s{m->seeded, m->siteNum, m->lastSiteNum, bitsOf(m->score), bitsOf(m->bgSum),
                {},        {},         {},             m->tail == nullptr};
    for (int i = 0; i < w.in.width; i++)
      for (int b = 0; b < 4; b++) {
        s.counts.push_back(m->cells[i][b].count);
        s.logp.push_back(bitsOf(m->cells[i][b].logp));
      }
    for (const Align *a = m->head; a; a = a->next) {
      s.sites.push_back({index.at(a->seq), sitePos(a), (int64_t)bitsOf(a->bgScore)});
      if (!a->next) s.tailIsLast = a == m->tail;
    }
    v.push_back(s);
  }
  return v;
}

// The first slot that differs, described; empty when none does.
std::string firstDifference(const std::vector<SlotState> &want,
                            const std::vector<SlotState> &got) {
  for (size_t i = 0; i < want.size(); i++) {
    const SlotState &a = want[i], &b = got[i];
    if (a == b) continue;
    std::ostringstream o;
    o.precision(17);
    double as, bs;
    std::memcpy(&as, &a.score, sizeof as);
    std::memcpy(&bs, &b.score, sizeof bs);
    o << "slot " << i << ": seeded " << a.seeded << "/" << b.seeded << ", score " << as << "/"
      << bs << ", siteNum " << a.siteNum << "/" << b.siteNum << ", lastSiteNum "
      << a.lastSiteNum << "/" << b.lastSiteNum << ", sites " << a.sites.size() << "/"
      << b.sites.size() << (a.sites == b.sites ? " (same)" : " (differ)") << ", counts "
      << (a.counts == b.counts ? "same" : "differ") << ", logp "
      << (a.logp == b.logp ? "same" : "differ") << ", bgSum "
      << (a.bgSum == b.bgSum ? "same" : "differ") << ", tail "
      << (a.tailIsLast == b.tailIsLast ? "same" : "differs");
    return o.str();
  }
  return "";
}

// The seed stage scores its seeds in tasks of 256. A seed that only decides
// the candidate array when it ranks high is rarely put to the test there,
// so the scores of the seeds on either side of every task boundary, and of
// the first and the last, are held to their motifs built site by site from
// the windows that match them.
void expectScoresAtTaskEdges(World &w, const std::vector<SeedScore> &seeds) {
  if (seeds.empty()) return;
  std::vector<size_t> picks{0, seeds.size() - 1};
  for (size_t e = 256; e < seeds.size(); e += 256) {
    picks.push_back(e - 1);
    picks.push_back(e);
  }
  int width = w.in.width;
  int maxMis = std::max(0, width - w.in.minMatch);
  Motif *m = w.extra.make(width);
  for (size_t i : picks) {
    const SeedScore &sc = seeds[i];
    Seq *seed = w.seq(sc.seq);
    const uint8_t *codes = (sc.strand ? seed->rev : seed->fwd) + sc.start;
    clearMotif(m, &w.in);
    for (int t = 0; t < w.in.topSeq; t++) {
      Seq *q = w.seq(t);
      for (int k = 0; k < windowCount(q->len, width); k++) {
        if (match(codes, q->fwd + k, width, maxMis))
          addSegment(m, q->fwd + k, width, q->fwdBg[k], 1);
        if (match(codes, q->rev + k, width, maxMis))
          addSegment(m, q->rev + k, width, q->revBg[k], 1);
      }
    }
    EXPECT_EQ(bitsOf(motifInfo(m, &w.in)), bitsOf(sc.score))
        << "seed " << i << " of " << seeds.size();
  }
}

// The kernel builds this machine runs; the AVX2 ones only where it has them.
std::vector<KernelSet> kernelSets() {
  std::vector<KernelSet> v{kPortableKernels};
  if (__builtin_cpu_supports("avx2")) v.push_back(kAvx2Kernels);
  return v;
}

const char *kernelName(KernelSet k) { return k == kAvx2Kernels ? "AVX2" : "portable"; }

// Puts back the builds that were in use when it was made.
struct KernelRestore {
  KernelSet saved = activeKernels();
  ~KernelRestore() { useKernels(saved); }
};

class FastStages : public ::testing::TestWithParam<StageCase> {};

TEST_P(FastStages, SameResultsAsTheStraightforwardStages) {
  const StageCase &c = GetParam();
  const std::string text = generateInput(c);
  const Background b = randomBackground(c);

  // The straightforward stages, each stage's result kept.
  CaseWorld ref(text, c, b);
  ASSERT_GT(ref.in.confirmSeq - ref.in.topSeq, 32) << "the scan's blocks are not crossed";
  wholeBgScore(ref.head, ref.bg, &ref.in);
  const std::vector<uint64_t> wantBg = windowScores(ref);
  findCandidateMtf(&ref.in, ref.head, ref.slots.data(), &ref.scratch);
  const std::vector<SlotState> wantSeeds = slotStates(ref);
  const std::vector<uint8_t> wantUsed = usedFlags(ref);
  scanning(ref.head, &ref.in, ref.slots.data());
  const std::vector<SlotState> wantScanned = slotStates(ref);
  for (int pass = 0; pass < kRefinePasses; pass++) refine(&ref.in, ref.slots.data());
  const std::vector<SlotState> want = slotStates(ref);

  // The input reaches what it is meant to: candidates that gain sites in
  // the scan and lose some in refinement, and, for large top sequences,
  // more than one block of chunks and of seeds in the seed stage.
  int gained = 0, dropped = 0;
  for (size_t i = 0; i < want.size(); i++) {
    gained += wantScanned[i].siteNum > wantSeeds[i].siteNum;
    dropped += want[i].siteNum < wantScanned[i].siteNum;
  }
  EXPECT_GT(gained, 0) << "no candidate gains a site in the scan";
  EXPECT_GT(dropped, 0) << "no candidate loses a site in refinement";
  if (c.crosses & kChunkBlocks) {
    std::vector<Seq *> top;
    for (int t = 0; t < ref.in.topSeq; t++) top.push_back(ref.seq(t));
    SeedPlanes pl;
    buildSeedPlanes(pl, top, c.width, 0);
    EXPECT_GT(pl.chunks, 16u) << "the seed stage's blocks of chunks are not crossed";
  }
  if (c.crosses & kLongSequence) {
    int most = 0;
    for (Seq *q : seqList(ref.head)) most = std::max(most, windowCount(q->len, c.width));
    EXPECT_GT(most, 512) << "no sequence crosses the background sums' blocks";
  }

  KernelRestore restore;
  for (KernelSet k : kernelSets())
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::string(kernelName(k)) + " kernels, " + std::to_string(threads) +
                   " threads");
      useKernels(k);
      ASSERT_EQ(activeKernels(), k);
      // Without AVX2 the scan filters with its finer portable estimate.
      ASSERT_EQ(quantFilterAvailable(), k == kAvx2Kernels);
      CaseWorld fast(text, c, b);
      // Scores no stage wrote show as not a number.
      for (Seq *q : seqList(fast.head))
        for (int i = 0; i < windowCount(q->len, c.width); i++) q->fwdBg[i] = q->revBg[i] = NAN;
      wholeBgScoreFast(fast.head, fast.bg, &fast.in, threads);
      ASSERT_EQ(windowScores(fast), wantBg) << "window scores";
      std::vector<SeedScore> seeds = seedScoresFast(&fast.in, fast.head, threads);
      if (c.crosses & kSeedTasks) {
        EXPECT_GT(seeds.size(), 256u) << "the seed stage's scoring tasks are not crossed";
      }
      expectScoresAtTaskEdges(fast, seeds);
      findCandidateMtfFast(&fast.in, fast.head, fast.slots.data(), threads);
      EXPECT_EQ(usedFlags(fast), wantUsed);
      ASSERT_EQ(firstDifference(wantSeeds, slotStates(fast)), "") << "after the seed stage";
      scanAndRefineFast(fast.head, &fast.in, fast.bg, fast.slots.data(), kRefinePasses, threads);
      ASSERT_EQ(firstDifference(want, slotStates(fast)), "") << "after scan and refinement";
    }
}

// name, width, sequences, top, confirm, candidates, top and other lengths,
// expBases, order, planted words, backbone, blocks crossed, generator seed
const StageCase kCases[] = {
    // At most 136 seeds: every word of width 4 up to its reverse complement.
    {"Width4Top20", 4, 60, 20, 0, 30, {220, 260}, {150, 400}, 0, 3, 2, 0, kChunkBlocks, 101},
    {"Width6Top20", 6, 90, 20, 0, 30, {220, 260}, {150, 400}, 0, 3, 3, 0,
     kChunkBlocks | kSeedTasks, 102},
    {"Width10Top20Related", 10, 58, 20, 0, 30, {220, 260}, {150, 600}, 0, 2, 3, 600,
     kChunkBlocks | kSeedTasks | kLongSequence, 103},
    {"Width10Top20ExpBases", 10, 56, 20, 0, 30, {100, 160}, {150, 400}, 500, 3, 3, 0,
     kSeedTasks, 104},
    {"Width25Top20", 25, 55, 20, 0, 30, {50, 110}, {100, 300}, 0, 1, 2, 0, kSeedTasks, 105},
    {"Width25Top20ExpBases", 25, 60, 20, 0, 30, {50, 110}, {100, 300}, 3000, 3, 2, 0,
     kSeedTasks, 106},
    {"Width13Top40ExpBases", 13, 75, 40, 0, 12, {40, 80}, {60, 250}, 250.5, 2, 4, 0,
     kSeedTasks, 107},
    // Fewer candidates than threads; one top sequence.
    {"Width7Top1FewCandidates", 7, 40, 1, 0, 4, {50, 300}, {50, 300}, 0, 0, 2, 0, 0, 108},
    // Sequences after confirmSeq are not scanned.
    {"Width16Top5Confirm45", 16, 80, 5, 45, 20, {100, 350}, {200, 700}, 0, 3, 3, 0,
     kLongSequence, 109},
};

INSTANTIATE_TEST_SUITE_P(Generated, FastStages, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StageCase> &param) {
                           return std::string(param.param.name);
                         });

}  // namespace
