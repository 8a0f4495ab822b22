#include "seedstage.h"

#include <cstring>
#include <vector>

#include "candidates.h"
#include "dispatch.h"
#include "packedwords.h"
#include "progress.h"
#include "seedplanes.h"
#include "testing.h"
#include "threads.h"

namespace {

// Every window of the top sequences in site order: sequence by sequence, by
// increasing start, the forward window before the reverse-complement one.
// Index 2p is the forward window of pair p, 2p + 1 its reverse partner.
struct Window {
  uint64_t word;  // packed codes
  double bg;      // background log-likelihood
};

struct TopWindows {
  std::vector<Seq *> seqs;   // the top sequences
  std::vector<size_t> first;  // pair index of each top sequence's window 0, then the total
  std::vector<Window> win;   // a site's word and score side by side: one cache line
};

static TopWindows collectWindows(const Input *in, Seq *seqs) {
  TopWindows tw;
  int w = in->width;
  size_t total = 0;
  Seq *q = seqs;
  for (int t = 0; t < in->topSeq; t++, q = q->next) {
    tw.seqs.push_back(q);
    total += 2 * (size_t)windowCount(q->len, w);
  }
  tw.win.reserve(total);
  uint64_t top = 2 * (uint64_t)(w - 1);
  for (Seq *s : tw.seqs) {
    tw.first.push_back(tw.win.size() / 2);
    int nWin = windowCount(s->len, w);
    // Each window's word from the one before: shifted down a base, the new
    // last base on top.
    uint64_t fw = nWin ? packWindow(s->fwd, w) : 0, rw = nWin ? packWindow(s->rev, w) : 0;
    for (int k = 0; k < nWin; k++) {
      if (k) {
        fw = fw >> 2 | (uint64_t)s->fwd[k + w - 1] << top;
        rw = rw >> 2 | (uint64_t)s->rev[k + w - 1] << top;
      }
      tw.win.push_back({fw, s->fwdBg[k]});
      tw.win.push_back({rw, s->revBg[k]});
    }
  }
  tw.first.push_back(tw.win.size() / 2);
  return tw;
}

// The seeds in enumeration order, as window indices: each top sequence's
// forward windows, then its reverse-complement windows; a window whose word
// or whose reverse complement was an earlier seed is skipped.
static std::vector<uint32_t> pickSeeds(const TopWindows &tw) {
  std::vector<uint32_t> seeds;
  // An open-addressing set of the words seen (each with its reverse
  // complement, as the smaller of the two); all ones marks a free slot, a
  // value no word of 50 bits takes. At most one word a forward window goes
  // in, so the table stays at most half full.
  const uint64_t kFree = ~(uint64_t)0;
  size_t cap = 16;
  int shift = 60;  // the top bits of the product index the table
  while (cap < tw.win.size()) {
    cap *= 2;
    shift--;
  }
  std::vector<uint64_t> seen(cap, kFree);
  for (size_t t = 0; t < tw.seqs.size(); t++) {
    // A window's reverse complement is its mirror, the reverse-complement
    // window at the other end of the sequence. So each reverse-complement
    // window's word, or its reverse complement, is a forward window of the
    // same sequence, enumerated before it: none of them is ever a seed, and
    // only the forward windows need looking at.
    size_t from = tw.first[t], to = tw.first[t + 1];
    for (size_t p = from; p < to; p++) {
      uint32_t idx = (uint32_t)(2 * p);
      uint64_t word = tw.win[idx].word;
      uint64_t rc = tw.win[2 * (from + (to - 1 - p)) + 1].word;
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
// siteNum and bgSum (summed in site order by countedBg, as addSegment sums it). The counts
// gather first in 16-bit lanes, one lane per column and base, four columns
// to a vector: a site adds one table row per four columns.
typedef uint16_t Lanes __attribute__((vector_size(32)));
static constexpr int kGroups = (kMaxWidth + 3) / 4;  // lane vectors of the widest motif

struct SeedSums {
  double bgSum;
  int n;
  int pending;       // sites in `lanes` not yet moved to counts
  Lanes lanes[kGroups];  // lane 4i + b of vector g: column 4g + i, base b
  int counts[4 * kGroups][4];
};

// Row e: the lanes of four columns whose bases are the four 2-bit fields of e.
struct OneHot {
  Lanes row[256];
  OneHot() {
    for (int e = 0; e < 256; e++) {
      Lanes v = {};
      for (int i = 0; i < 4; i++) v[4 * i + ((e >> (2 * i)) & 3)] = 1;
      row[e] = v;
    }
  }
};
static const OneHot kOneHot;

// Adds G lane vectors to a seed's counts.
template <int G>
static void moveLanes(const Lanes *lanes, SeedSums &sum) {
  for (int g = 0; g < G; g++)
    for (int l = 0; l < 16; l++) sum.counts[4 * g + l / 4][l % 4] += lanes[g][l];
}

// Chunks compared with a seed at a time, and the match masks they fill.
static const size_t kChunkBlock = 16;

struct MatchMasks {
  std::vector<uint64_t> fwd = std::vector<uint64_t>(4 * kChunkBlock);
  std::vector<uint64_t> rev = std::vector<uint64_t>(4 * kChunkBlock);
};

// Calls site(t, k, idx) for every window of chunks [c0, c1) that matches
// the seed, in site order: by position, the forward window (idx even)
// before the reverse-complement one. t is the top sequence, found from
// seq on (the sequence holding chunk c0's first position), k the window's
// start in it.
template <class Site>
static void walkMatches(const SeedPlanes &pl, const TopWindows &tw, uint64_t seed, size_t c0,
                        size_t c1, size_t seq, MatchMasks &mm, Site site) {
  seedMatchMasks(pl, seed, c0, c1, mm.fwd.data(), mm.rev.data());
  size_t t = seq;
  size_t words = 4 * (c1 - c0);
  for (size_t w0 = 0; w0 < words; w0 += 64) {
    // Matches are sparse: first a bit for each word that holds any, with no
    // branch, then only those words.
    size_t wn = words - w0 < 64 ? words - w0 : 64;
    uint64_t busy = 0;
    for (size_t j = 0; j < wn; j++) busy |= (uint64_t)((mm.fwd[w0 + j] | mm.rev[w0 + j]) != 0) << j;
    for (; busy; busy &= busy - 1) {
      size_t i = w0 + (size_t)__builtin_ctzll(busy);
      uint64_t f = mm.fwd[i], r = mm.rev[i];
      size_t base = 64 * (4 * c0 + i);
      for (uint64_t any = f | r; any; any &= any - 1) {
        int b = __builtin_ctzll(any);
        size_t pos = base + (size_t)b;
        while (pl.start[t + 1] <= pos) t++;
        size_t k = pos - pl.start[t];
        // The forward window, the reverse-complement one or both, in that
        // order, chosen without a branch on the strand.
        size_t fwdIdx = 2 * (tw.first[t] + k);
        unsigned fb = (unsigned)(f >> b) & 1, rb = (unsigned)(r >> b) & 1;
        size_t from = fwdIdx + (1 - fb);
        for (size_t idx = from; idx < from + fb + rb; idx++) site(t, k, idx);
      }
    }
  }
}

// The sequence holding the first position of chunk c, from seq on.
static size_t seqOfChunk(const SeedPlanes &pl, size_t c, size_t seq) {
  while (pl.start[seq + 1] <= 256 * c) seq++;
  return seq;
}

// Scores the seeds seeds[from..to) together, a block of chunks at a time,
// so that the block's planes and windows stay in the core's cache while
// every seed of the group is compared with them. Blocks are taken in order,
// so each seed's sites are added in site order.
template <int G>
static void scoreSeeds(const TopWindows &tw, const SeedPlanes &pl,
                       const std::vector<uint32_t> &seeds, int from, int to, const Input *in,
                       std::vector<double> &scores) {
  int w = in->width;
  std::vector<SeedSums> sums((size_t)(to - from));
  memset(sums.data(), 0, sizeof(SeedSums) * sums.size());
  MatchMasks mm;
  size_t seq = 0;
  for (size_t c0 = 0; c0 < pl.chunks; c0 += kChunkBlock) {
    size_t c1 = c0 + kChunkBlock < pl.chunks ? c0 + kChunkBlock : pl.chunks;
    seq = seqOfChunk(pl, c0, seq);
    for (int s = from; s < to; s++) {
      SeedSums &sum = sums[(size_t)(s - from)];
      // The running sums of this seed in registers while its matches are
      // walked.
      double bgSum = sum.bgSum;
      int n = sum.n, pending = sum.pending;
      Lanes lanes[G];
      for (int g = 0; g < G; g++) lanes[g] = sum.lanes[g];
      walkMatches(pl, tw, tw.win[seeds[s]].word, c0, c1, seq, mm, [&](size_t, size_t, size_t idx) {
        bgSum = countedBg(bgSum, tw.win[idx].bg, +1);
        uint64_t word = tw.win[idx].word;
        for (int g = 0; g < G; g++) lanes[g] += kOneHot.row[(word >> (8 * g)) & 255];
        n++;
        if (++pending == 65535) {  // before a lane can overflow
          moveLanes<G>(lanes, sum);
          for (int g = 0; g < G; g++) lanes[g] = Lanes{};
          pending = 0;
        }
      });
      sum.bgSum = bgSum;
      sum.n = n;
      sum.pending = pending;
      for (int g = 0; g < G; g++) sum.lanes[g] = lanes[g];
    }
  }
  for (SeedSums &sum : sums) moveLanes<G>(sum.lanes, sum);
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

typedef void (*ScoreFn)(const TopWindows &, const SeedPlanes &, const std::vector<uint32_t> &,
                        int, int, const Input *, std::vector<double> &);

// The scorer for a width: one lane vector per four columns.
static ScoreFn scorerFor(int width) {
  static_assert(kGroups == 7, "one scorer per number of lane vectors below");
  static const ScoreFn fns[kGroups] = {scoreSeeds<1>, scoreSeeds<2>, scoreSeeds<3>, scoreSeeds<4>,
                                 scoreSeeds<5>, scoreSeeds<6>, scoreSeeds<7>};
  return fns[(width + 3) / 4 - 1];
}

// Fills a candidate slot with the motif of a seed: its sites in site order,
// counted in, then evaluated, exactly as the seed stage builds it.
static void buildSeedMotif(const TopWindows &tw, const SeedPlanes &pl, uint32_t seedIdx,
                           const Input *in, Motif *m) {
  int w = in->width;
  clearMotif(m, in);
  MatchMasks mm;
  size_t seq = 0;
  for (size_t c0 = 0; c0 < pl.chunks; c0 += kChunkBlock) {
    size_t c1 = c0 + kChunkBlock < pl.chunks ? c0 + kChunkBlock : pl.chunks;
    seq = seqOfChunk(pl, c0, seq);
    walkMatches(pl, tw, tw.win[seedIdx].word, c0, c1, seq, mm, [&](size_t t, size_t k, size_t idx) {
      Seq *q = tw.seqs[t];
      bool fwd = (idx & 1) == 0;
      const uint8_t *codes = (fwd ? q->fwd : q->rev) + k;
      double bg = tw.win[idx].bg;
      addAlign(q, fwd ? (int)k + 1 : -((int)k + 1), codes, bg, m);
      addSegment(m, codes, w, bg, +1);
    });
  }
  motifInfo(m, in);
  m->seeded = 1;
}

// The top windows, the seeds among them and every seed's score.
struct SeedStage {
  TopWindows tw;
  std::vector<uint32_t> seeds;
  SeedPlanes planes;
  std::vector<double> scores;
};

static void scoreEverySeed(const Input *in, Seq *seqs, int threads, SeedStage &st) {
  int w = in->width;
  st.tw = collectWindows(in, seqs);
  st.seeds = pickSeeds(st.tw);
  buildSeedPlanes(st.planes, st.tw.seqs, w, allowedMismatches(in));
  int nSeeds = (int)st.seeds.size();
  st.scores.assign((size_t)nSeeds, 0.0);
  ScoreFn score = scorerFor(w);
  const int chunk = 256;
  int nChunks = (nSeeds + chunk - 1) / chunk;
  Progress progress;
  startProgress(progress, "Finding candidate motifs", (uint64_t)nChunks, !in->quiet && in->local);
  parallelFor(
      nChunks, threads,
      [&](int c) {
        int end = (c + 1) * chunk < nSeeds ? (c + 1) * chunk : nSeeds;
        score(st.tw, st.planes, st.seeds, c * chunk, end, in, st.scores);
      },
      &progress);
  endProgress(progress);
}

}  // namespace

std::vector<SeedScore> seedScoresFast(const Input *in, Seq *seqs, int threads) {
  SeedStage st;
  scoreEverySeed(in, seqs, threads, st);
  std::vector<SeedScore> out;
  for (size_t s = 0; s < st.seeds.size(); s++) {
    size_t pair = st.seeds[s] / 2;
    size_t t = 0;
    while (st.tw.first[t + 1] <= pair) t++;
    out.push_back({(int)t, (int)(st.seeds[s] & 1), (int)(pair - st.tw.first[t]), st.scores[s]});
  }
  return out;
}

void findCandidateMtfFast(const Input *in, Seq *seqs, Motif **motifs, int threads) {
  int w = in->width;
  SeedStage st;
  scoreEverySeed(in, seqs, threads, st);
  const TopWindows &tw = st.tw;
  const std::vector<uint32_t> &seeds = st.seeds;
  const SeedPlanes &planes = st.planes;
  const std::vector<double> &scores = st.scores;
  int nSeeds = (int)seeds.size();

  // The candidate array's decisions, in seed order, on scores alone.
  struct Entry {
    double score;
    int seed;  // index into seeds; -1 for a slot no seed reached
  };
  int n = in->mtfCand;
  std::vector<Entry> arr((size_t)n);
  for (int i = 0; i < n; i++) arr[i] = {motifs[i]->score, -1};
  auto scoreOf = [](const Entry &e) { return e.score; };
  for (int s = 0; s < nSeeds; s++) offerAscending(arr.data(), n, Entry{scores[s], s}, scoreOf);

  // The slots stay fresh where no seed reached them; the others get their
  // motif with its site list, each built once.
  parallelFor(n, threads, [&](int i) {
    if (arr[i].seed >= 0) buildSeedMotif(tw, planes, seeds[arr[i].seed], in, motifs[i]);
  });
  for (Seq *q : tw.seqs) {
    int nWin = windowCount(q->len, w);
    memset(q->fwdUsed, 1, (size_t)nWin);
    memset(q->revUsed, 1, (size_t)nWin);
  }
}
