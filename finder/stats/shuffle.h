// Shuffled copies of sequences that keep their short-word composition: the
// controls the motif statistics count against.
#pragma once
#include <cstdint>

// A random stream of its own for each control copy (splitmix64), so that a
// copy is the same whichever thread makes it.
struct RandomStream {
  uint64_t state;
};

// The stream of copy `copy` of sequence `index` under the run's seed.
RandomStream controlStream(uint64_t seed, uint64_t index, uint64_t copy);

// The next 64 random bits (inline: the chain draws take one a base).
inline uint64_t nextBits(RandomStream *r) {
  uint64_t z = (r->state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A uniform whole number in [0, n), n > 0 (no modulo bias).
uint64_t uniformBelow(RandomStream *r, uint64_t n);

// The letters of a shuffle alphabet: A, C, G, T and 4 for any other letter.
constexpr int kShuffleLetters = 5;
// Shuffle orders accepted: words of 1 to kMaxShuffleOrder letters are kept.
constexpr int kMaxShuffleOrder = 6;

// Writes to out[0..n) a uniformly random sequence with the same counts of
// every word of k letters as in[0..n) (codes 0..4), and the same first and
// last k - 1 letters: the Euler-walk shuffle (last exits drawn as a random
// tree rooted at the final vertex, the other exits of each vertex in random
// order). 1 <= k <= kMaxShuffleOrder; a sequence shorter than k + 1 letters
// is copied as it is.
void kletShuffle(const uint8_t *in, int64_t n, int k, RandomStream *r, uint8_t *out);
