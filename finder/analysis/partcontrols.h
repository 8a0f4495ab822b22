// The controls of one part of the input made for the statistics: shuffles
// of its positives or draws from Markov chains fitted on them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "significance.h"

// Chain controls come from chains fitted on strata of the positives by GC
// content (the positives sorted by it, cut into equal shares): one a this
// many bases, at most kMostChainStrata. One chain for a whole part makes
// every control of average composition, and the part's GC-rich and
// GC-poor sequences then stand out against them.
constexpr int64_t kChainStratumBases = 200000;
constexpr int kMostChainStrata = 10;

// The controls of one part, owned here.
struct PartControls {
  std::vector<uint8_t> codes;
  std::vector<size_t> starts;
  std::vector<int> lens;
  CodeSeqs view() const;
};

// The kinds of controls: drawn from the chain of the positives' stratum;
// drawn from each positive's own chain blended with its stratum's
// (ownChain); shuffles of each positive.
enum ControlKind { kChainControls, kOwnChainControls, kShuffledControls };

// The share of own-chain controls that are shuffles of their positive
// keeping its words of kControlChainOrder + 1 letters, for an input of
// `inputSeqs` sequences: none up to kShuffleMixFrom, rising evenly to
// kMostShuffledShare at kShuffleMixFull and above. Measured on real peaks
// shuffled keeping their 5-mers: with chain draws alone, 7 of 32 blocks of
// 2000 peaks gave a motif below E 0.05 (G- and C-rich stretches, which such
// shuffles keep whole and a chain scatters), with half of them shuffles 1
// of 32; at 1000 peaks the chain alone was calibrated (0 of 16) and the half
// of shuffles cost the known motif 2-5 orders of E.
constexpr int64_t kShuffleMixFrom = 1000;
constexpr int64_t kShuffleMixFull = 2000;
constexpr double kMostShuffledShare = 0.5;
double shuffledControlShare(int64_t inputSeqs);

// `copies` controls of each positive of part (at most `most` in all, taken
// from positives spread evenly over the part), each from its own random
// stream (seed, its positive's index, its copy and the part's tag). With
// kOwnChainControls, the controls of a `shuffledShare` of the positives,
// spread evenly, are shuffles keeping their words of kControlChainOrder + 1
// letters instead.
void makeControls(const CodeSeqs &positives, ControlKind kind, int shuffleOrder, int copies, int64_t most,
                  uint64_t seed, uint64_t part, int threads, PartControls *out, double shuffledShare = 0);
