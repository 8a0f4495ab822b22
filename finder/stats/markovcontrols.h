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
// The draws of the pooled chain that join each context's own counts in a
// sequence's own chain (ownChain). Measured on real peaks shuffled keeping
// their 5-mers (word seeds counted against such shuffles): against pooled
// chains, runs of one base and GC-rich stretches of some of the sequences
// stood out (8 and 5 of 20 runs on 2000 peaks below E 0.05, widths 10 and
// 15); with 4, 2 and 3; 2 and 16 did worse on 1000 peaks (4-6 and 3-5 of 60
// against 0-1).
constexpr double kOwnChainWeight = 4;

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

// The chain of one sequence: the top order's transitions from its own words
// of order + 1 bases (both strands), each context's counts joined by
// `weight` draws from `pooled` (p = (own + weight * pooled) / (own total +
// weight)); the lower orders are pooled's. A pooled chain makes every
// control of its part's average composition; a sequence's own counts keep
// what sets it apart (a run of C, a stretch rich in one word) without
// copying it.
MarkovChain ownChain(const MarkovChain &pooled, const uint8_t *s, int len, double weight);

// Writes to out[0..len) a sequence drawn from the chain that has a 4 where
// like[0..len) has one: the bases after a 4 and at the start are drawn from
// the lower orders, one more base of context each.
void drawFromChain(const MarkovChain &chain, const uint8_t *like, int len, RandomStream *r, uint8_t *out);
