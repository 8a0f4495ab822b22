/*
 * Builds the control sequences that a part of the input is counted against. makeControls first
 * settles which positives give copies and lays out one byte array for all the results; unless the
 * controls are plain shuffles it then fits a chain on each GC stratum, and last it fills the array
 * in parallel pieces. Each control has its own byte range and a random stream keyed by positive,
 * copy and part, so the pieces need no lock and the thread count does not alter the streams.
 */
#include "partcontrols.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "markovcontrols.h"
#include "shuffle.h"
#include "threads.h"

// The view points into codes, so it holds only while this object lives and codes is not resized.
CodeSeqs PartControls::view() const {
  CodeSeqs v;
  for (size_t k = 0; k < lens.size(); k++) {
    v.codes.push_back(codes.data() + starts[k]);
    v.lens.push_back(lens[k]);
  }
  return v;
}

double shuffledControlShare(int64_t inputSeqs) {
  if (inputSeqs <= kShuffleMixFrom) return 0;
  if (inputSeqs >= kShuffleMixFull) return kMostShuffledShare;
  // At 1500 sequences this gives 0.5 * 500 / 1000 = 0.25.
  return kMostShuffledShare * (double)(inputSeqs - kShuffleMixFrom) / (double)(kShuffleMixFull - kShuffleMixFrom);
}

// Whether positive s is among a `share` of them spread evenly: the whole
// part of (s + 1) * share passes that of s * share.
static bool inShare(int64_t s, double share) {
  // A share of 0.5 takes s = 1, 3, 5 and so on; 0.25 takes 3, 7, 11.
  return share > 0 && floor((double)(s + 1) * share) > floor((double)s * share);
}

void makeControls(const CodeSeqs &positives, ControlKind kind, int shuffleOrder, int copies, int64_t most,
                  uint64_t seed, uint64_t part, int threads, PartControls *out, double shuffledShare) {
  int64_t n = (int64_t)positives.codes.size();
  int64_t spread = n;  // positives that give copies
  // Copies are cut before positives: with most at 20000, 3000 positives asked for 10 copies get 6
  // each, while 50000 positives get one copy from each of 20000 of them.
  if (copies * spread > most) {
    copies = (int)std::max<int64_t>(1, most / std::max<int64_t>(1, spread));
    if (copies * spread > most) spread = std::max<int64_t>(1, most);
  }
  if (n == 0) spread = 0;
  std::vector<int64_t> source;
  // In the second case above the sources run 0, 2, 5, 7 and so on; copies of one positive stay
  // adjacent.
  for (int64_t j = 0; j < spread * copies; j++) source.push_back(j / copies * n / spread);
  size_t total = 0;
  for (int64_t s : source) {
    // starts and lens are appended to, while the fill below indexes them from 0, so out must come
    // in empty.
    out->starts.push_back(total);
    out->lens.push_back(positives.lens[(size_t)s]);
    total += (size_t)positives.lens[(size_t)s];
  }
  out->codes.assign(total, 0);
  // Chains of positives alike in GC content: the controls of a part whose
  // sequences differ in composition then differ alike.
  std::vector<MarkovChain> chains;
  std::vector<int> stratum((size_t)n, 0);
  if (kind != kShuffledControls) {
    int64_t bases = 0;
    std::vector<std::pair<double, int64_t>> byGc;
    for (int64_t q = 0; q < n; q++) {
      int64_t gc = 0, acgt = 0;
      for (int i = 0; i < positives.lens[(size_t)q]; i++) {
        uint8_t c = positives.codes[(size_t)q][i];
        acgt += c < 4;
        gc += c == 1 || c == 2;
      }
      bases += acgt;
      byGc.push_back({acgt ? (double)gc / (double)acgt : 0.5, q});
    }
    int64_t strata = std::max<int64_t>(1, std::min<int64_t>(kMostChainStrata, bases / kChainStratumBases));
    std::sort(byGc.begin(), byGc.end());
    std::vector<CodeSeqs> parts((size_t)strata);
    for (int64_t r = 0; r < n; r++) {
      int64_t q = byGc[(size_t)r].second;
      // Strata are equal by rank, not by bases: 3 positives in 10 strata land in 0, 3 and 6, and
      // the other chains go unused.
      int k = (int)(r * strata / n);
      stratum[(size_t)q] = k;
      parts[(size_t)k].codes.push_back(positives.codes[(size_t)q]);
      parts[(size_t)k].lens.push_back(positives.lens[(size_t)q]);
    }
    for (const CodeSeqs &p : parts)
      chains.push_back(fitMarkovChain(p, kControlChainOrder, kControlChainPseudo, threads));
  }
  const int64_t kPiece = 256;
  int64_t count = (int64_t)source.size();
  parallelFor((int)((count + kPiece - 1) / kPiece), threads, [&](int piece) {
    // Local to the piece, so the first control of a piece has to make its chain anew.
    MarkovChain own;
    for (int64_t j = piece * kPiece; j < count && j < (piece + 1) * kPiece; j++) {
      int64_t s = source[(size_t)j];
      uint8_t *to = out->codes.data() + out->starts[(size_t)j];
      RandomStream rs = controlStream(seed, (uint64_t)s, (uint64_t)(j % copies) | part << 32);
      const uint8_t *like = positives.codes[(size_t)s];
      int len = positives.lens[(size_t)s];
      // The choice hangs on s alone, so the copies of one positive are all of one kind and the
      // reuse of own below never meets another positive's chain.
      if (kind == kOwnChainControls && inShare(s, shuffledShare)) {
        kletShuffle(like, len, kControlChainOrder + 1, &rs, to);
      } else if (kind == kOwnChainControls) {
        // The copies of one positive are next to each other: its chain
        // made once for them.
        if (j == piece * kPiece || source[(size_t)j - 1] != s)
          own = ownChain(chains[(size_t)stratum[(size_t)s]], like, len, kOwnChainWeight);
        drawFromChain(own, like, len, &rs, to);
      } else if (kind == kChainControls)
        drawFromChain(chains[(size_t)stratum[(size_t)s]], like, len, &rs, to);
      else
        kletShuffle(like, len, shuffleOrder, &rs, to);
    }
  });
}

