#include "seedsfast.h"

#include "progress.h"

#include <cstring>
#include <utility>
#include <vector>

#include "packed.h"
#include "threads.h"

// Every window of the top sequences in site order: sequence by sequence, by
// increasing start, the forward window before the reverse-complement one.
// Index 2p is the forward window of pair p, 2p + 1 its reverse partner.
struct TopWindows {
  std::vector<Seq *> seqs;           // the top sequences
  std::vector<int> first;            // pair index of each top sequence's window 0
  std::vector<int> seqOfPair;        // top-sequence index of each pair
  std::vector<uint64_t> words;       // packed windows
  std::vector<double> bg;            // their background log-likelihoods
};

static TopWindows collectWindows(const Input *in, Seq *seqs) {
  TopWindows tw;
  int w = in->width;
  Seq *q = seqs;
  for (int t = 0; t < in->topSeq; t++, q = q->next) {
    tw.seqs.push_back(q);
    tw.first.push_back((int)tw.seqOfPair.size());
    int nWin = windowCount(q->len, w);
    for (int k = 0; k < nWin; k++) {
      tw.seqOfPair.push_back(t);
      tw.words.push_back(packWindow(q->fwd + k, w));
      tw.bg.push_back(q->fwdBg[k]);
      tw.words.push_back(packWindow(q->rev + k, w));
      tw.bg.push_back(q->revBg[k]);
    }
  }
  return tw;
}

// The seeds in enumeration order, as window indices: each top sequence's
// forward windows, then its reverse-complement windows; a window whose word
// or whose reverse complement was an earlier seed is skipped.
static std::vector<uint32_t> pickSeeds(const TopWindows &tw, int w) {
  std::vector<uint32_t> seeds;
  // An open-addressing set of the words seen (each with its reverse
  // complement, as the smaller of the two); all ones marks a free slot, a
  // value no word of 50 bits takes.
  const uint64_t kFree = ~(uint64_t)0;
  size_t cap = 16;
  int shift = 60;  // the top bits of the product index the table
  while (cap < 2 * tw.words.size()) {
    cap *= 2;
    shift--;
  }
  std::vector<uint64_t> seen(cap, kFree);
  for (size_t t = 0; t < tw.seqs.size(); t++) {
    int from = tw.first[t];
    int to = t + 1 < tw.seqs.size() ? tw.first[t + 1] : (int)tw.seqOfPair.size();
    for (int strand = 0; strand < 2; strand++)
      for (int p = from; p < to; p++) {
        uint32_t idx = (uint32_t)(2 * p + strand);
        uint64_t word = tw.words[idx];
        uint64_t rc = reverseComplementWord(word, w);
        uint64_t key = word < rc ? word : rc;
        size_t h = (size_t)((key * 0x9E3779B97F4A7C15ULL) >> shift);
        while (seen[h] != kFree && seen[h] != key) h = (h + 1) & (cap - 1);
        if (seen[h] == kFree) {
          seen[h] = key;
          seeds.push_back(idx);
        }
      }
  }
  return seeds;
}

// The largest number of mismatches a window may have: M = width - minMatch;
// below 0 only identical windows match, as with 0.
static int allowedMismatches(const Input *in) {
  int m = in->width - in->minMatch;
  return m < 0 ? 0 : m;
}

// What scoring a seed's motif needs without its site list: the counts,
// siteNum and bgSum (summed in site order, as addSegment does).
struct SeedSums {
  double bgSum;
  int n;
  int counts[25][4];
};

// Scores the seeds seeds[from..to) together, a block of windows at a time,
// so that the block stays in the core's cache while every seed of the group
// is compared with it. Blocks are taken in order, so each seed's sites are
// still added in site order.
static void scoreSeeds(const TopWindows &tw, const std::vector<uint32_t> &seeds, int from, int to,
                       const Input *in, int maxMis, std::vector<double> &scores) {
  const int kWordBlock = 8192;
  int w = in->width;
  int nWords = (int)tw.words.size();
  std::vector<SeedSums> sums((size_t)(to - from));
  memset(sums.data(), 0, sizeof(SeedSums) * sums.size());
  std::vector<uint32_t> hits(kWordBlock + 8);
  const int weight = 1;
  for (int b0 = 0; b0 < nWords; b0 += kWordBlock) {
    int bn = nWords - b0 < kWordBlock ? nWords - b0 : kWordBlock;
    const uint64_t *block = tw.words.data() + b0;
    for (int s = from; s < to; s++) {
      SeedSums &sum = sums[(size_t)(s - from)];
      int n = collectMatches(tw.words[seeds[s]], block, bn, maxMis, hits.data());
      for (int h = 0; h < n; h++) {
        uint32_t idx = (uint32_t)b0 + hits[h];
        sum.bgSum = weight * tw.bg[idx] + sum.bgSum;
        uint64_t word = tw.words[idx];
        for (int j = 0; j < w; j++) sum.counts[j][(word >> (2 * j)) & 3] += weight;
      }
      sum.n += n;
    }
  }
  std::vector<Column> cols((size_t)w);
  for (int s = from; s < to; s++) {
    const SeedSums &sum = sums[(size_t)(s - from)];
    memset(cols.data(), 0, sizeof(Column) * (size_t)w);
    for (int j = 0; j < w; j++)
      for (int b = 0; b < 4; b++) cols[j][b].count = sum.counts[j][b];
    Motif m{};
    m.cells = cols.data();
    m.bgSum = sum.bgSum;
    m.siteNum = sum.n;
    scores[s] = motifInfo(&m, in);
  }
}

// Fills a candidate slot with the motif of a seed: its sites in site order,
// counted in, then evaluated, exactly as the seed stage builds it.
static void buildSeedMotif(const TopWindows &tw, uint32_t seedIdx, const Input *in, int maxMis,
                           Motif *m) {
  int w = in->width;
  std::vector<uint32_t> hits(tw.words.size() + 8);
  int n = collectMatches(tw.words[seedIdx], tw.words.data(), (int)tw.words.size(), maxMis,
                         hits.data());
  clearMotif(m, in);
  for (int h = 0; h < n; h++) {
    uint32_t idx = hits[h];
    int p = (int)(idx / 2);
    int t = tw.seqOfPair[p];
    Seq *q = tw.seqs[t];
    int k = p - tw.first[t];
    bool fwd = (idx & 1) == 0;
    const uint8_t *codes = (fwd ? q->fwd : q->rev) + k;
    double bg = tw.bg[idx];
    addAlign(q, fwd ? k + 1 : -(k + 1), codes, bg, m);
    addSegment(m, codes, w, bg, +1);
  }
  motifInfo(m, in);
  m->seeded = 1;
}

void findCandidateMtfFast(const Input *in, Seq *seqs, Motif **motifs, int threads) {
  int w = in->width;
  int maxMis = allowedMismatches(in);
  TopWindows tw = collectWindows(in, seqs);
  std::vector<uint32_t> seeds = pickSeeds(tw, w);
  int nSeeds = (int)seeds.size();

  std::vector<double> scores((size_t)nSeeds);
  const int chunk = 64;
  int nChunks = (nSeeds + chunk - 1) / chunk;
  Progress progress;
  startProgress(progress, "Finding candidate motifs", (uint64_t)nChunks, !in->quiet && in->local);
  parallelFor(
      nChunks, threads,
      [&](int c) {
        int end = (c + 1) * chunk < nSeeds ? (c + 1) * chunk : nSeeds;
        scoreSeeds(tw, seeds, c * chunk, end, in, maxMis, scores);
      },
      &progress);
  endProgress(progress);

  // The candidate array's decisions, in seed order, on scores alone: a seed
  // enters only above the worst and moves up past every strictly lower score.
  struct Entry {
    double score;
    int seed;  // index into seeds; -1 for a slot no seed reached
  };
  int n = in->mtfCand;
  std::vector<Entry> arr((size_t)n);
  for (int i = 0; i < n; i++) arr[i] = {motifs[i]->score, -1};
  for (int s = 0; s < nSeeds; s++) {
    double x = scores[s];
    if (!(x > arr[0].score)) continue;
    arr[0] = {x, s};
    for (int i = 1; i < n; i++) {
      if (!(arr[i].score < x)) break;
      std::swap(arr[i], arr[i - 1]);
    }
  }

  // The slots stay fresh where no seed reached them; the others get their
  // motif with its site list, each built once.
  parallelFor(n, threads, [&](int i) {
    if (arr[i].seed >= 0) buildSeedMotif(tw, seeds[arr[i].seed], in, maxMis, motifs[i]);
  });
  for (Seq *q : tw.seqs) {
    int nWin = windowCount(q->len, w);
    memset(q->fwdUsed, 1, (size_t)nWin);
    memset(q->revUsed, 1, (size_t)nWin);
  }
}
