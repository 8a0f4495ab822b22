// Control sequences drawn from a Markov chain fitted on the positives: they
// keep the positives' short-word composition without copying any piece of
// them, so a motif's sites are not carried into its controls.
#pragma once
#include <cstdint>
#include <vector>

#include "shuffle.h"
#include "significance.h"

// The chain of the controls: each base drawn given the 4 before it (5-mer
// statistics).
constexpr int kControlChainOrder = 4;
// Added to every cell's count.
constexpr double kControlChainPseudo = 0.5;

// The chain of every order 0..order: for order k, 4^k contexts (the k bases
// before, the oldest in the high bits) of four cumulative probabilities.
struct MarkovChain {
  int order;
  std::vector<std::vector<double>> cumulative;  // [k][context * 4 + base]
};

// Fits the chain on both strands of the sequences (codes 0..4; a word
// holding a 4 is not counted), `pseudo` added to each count, on up to
// `threads` threads (integer counts: the result does not depend on them).
MarkovChain fitMarkovChain(const CodeSeqs &seqs, int order, double pseudo, int threads);

// Writes to out[0..len) a sequence drawn from the chain that has a 4 where
// like[0..len) has one: the bases after a 4 and at the start are drawn from
// the lower orders, one more base of context each.
void drawFromChain(const MarkovChain &chain, const uint8_t *like, int len, RandomStream *r, uint8_t *out);
