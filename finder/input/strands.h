// Both strands of a record from its text: the forward codes, the bases drawn
// for other letters, the reverse complement, and the word counts of both
// strands from one pass over the forward strand (the reverse complement
// holds, for every word of the forward strand, that word's reverse
// complement, so its counts are a permutation of the forward ones).
#pragma once
#include <cstdint>

#include "encoding.h"

// Forward-strand words of 1..4 bases, kept as the four-base words plus the
// shorter words at the start of each record: any other word of k < 4 bases
// is the end of the word of k + 1 bases that ends at the same base.
struct ForwardWords {
  // Four-base words, cell 64 b3 + 16 b2 + 4 b1 + b0, in two tables taken
  // in turn along a piece (a run of one word, poly-A, then does not wait on
  // the increment just made); the count is their sum.
  int64_t four[2][256];
  int64_t start[kBlockStart[3]];  // first base, first two, first three of each record (cells below 84)
};

// Counts the words ending in codes[0..n) (each 0..3) of one record. `before`
// bases of the record precede codes[0] and *last holds them packed (2 bits a
// base, the latest lowest); *last is updated for the next piece.
void countForward(const uint8_t *codes, int64_t n, int64_t before, unsigned *last, ForwardWords *w);

// Adds to a Markov table of counts what countSeq would add for every forward
// array counted in w and for its reverse-complement array.
void addBothStrands(const ForwardWords &w, int64_t *counts);

// Adds the counts of b into a.
void addWords(ForwardWords *a, const ForwardWords &b);

// Four-letter codes of text[0..n) (code 4 for a letter other than ACGT,
// which drawOthers then replaces; with maskLower for a lower-case letter
// too). Returns whether every letter was a base.
bool encodeForward(const char *text, uint8_t *codes, int64_t n, bool maskLower = false);

// Replaces each code 4 of codes[0..n), in order, by a base drawn from the
// random source, as seqatoi replaces the letters it meets.
void drawOthers(uint8_t *codes, int64_t n);

// rev[j] = 3 - fwd[n - 1 - j].
void reverseComplement(const uint8_t *fwd, uint8_t *rev, int64_t n);
