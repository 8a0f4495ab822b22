// Entry points of the fast stages that only the tests use.
#pragma once
#include <cstdint>
#include <vector>

#include "motif.h"

// A seed and the score its motif gets: the top sequence (by list index),
// the strand (0 forward, 1 reverse complement) and the start of its window.
struct SeedScore {
  int seq;
  int strand;
  int start;
  double score;
};

// Every seed of the stage in enumeration order with its score, as the
// stage computes them from counts alone (for the tests).
std::vector<SeedScore> seedScoresFast(const Input *in, Seq *seqs, int threads);

// The packed reverse complement of a packed window of width w.
uint64_t reverseComplementWord(uint64_t word, int w);

// Number of bases at which two packed windows differ: an XOR, a fold of the
// bit pairs and a popcount.
inline int wordMismatches(uint64_t a, uint64_t b) {
  uint64_t x = a ^ b;
  return __builtin_popcountll((x | x >> 1) & 0x5555555555555555ULL);
}
