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

// `copies` controls of each positive of part (at most `most` in all, taken
// from positives spread evenly over the part), each from its own random
// stream (seed, its positive's index, its copy and the part's tag).
void makeControls(const CodeSeqs &positives, ControlKind kind, int shuffleOrder, int copies, int64_t most,
                  uint64_t seed, uint64_t part, int threads, PartControls *out);
