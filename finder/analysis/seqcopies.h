// Sequences made again for another search: a part of the input (sharing
// its letters and strands, with window scores and seed flags of its own) or
// a null copy drawn from Markov chains of it.
#pragma once
#include <cstdint>
#include <vector>

#include "seq.h"

// The records and arrays of the sequences made, owned here.
struct SeqCopies {
  std::vector<Seq> seqs;
  std::vector<double> scores;
  std::vector<uint8_t> bytes;
};

// A list of the sequences `from`, in that order, for a search of its own:
// names, strands and letters shared with them; zeroed window scores, and
// zeroed seed flags for the first topSeq. Returns its head.
Seq *copySeqs(const std::vector<const Seq *> &from, int topSeq, int width, SeqCopies *c);

// A list of the sequences `from` with the letters given (letters[k] for
// from[k], as long, codes 0..4): names shared; the forward strand draws a
// base for each other letter from the stream of (seed, k, `stream`), the
// reverse strand its complement; zeroed window scores, zeroed seed flags
// for the first topSeq. Returns its head.
Seq *copySeqsWithLetters(const std::vector<const Seq *> &from, const std::vector<const uint8_t *> &letters,
                         int topSeq, int width, uint64_t seed, uint64_t stream, SeqCopies *c);

// A list of null copies of the sequences `from` drawn from order-4 chains:
// each copy from the chain of its own sequence's words blended with the
// chain of all of them (ownChain, `weight`), its other letters kept in
// place, from the stream of (seed, its index, `stream`); the forward strand
// draws a base for each other letter from the same stream. Returns its
// head.
Seq *chainDrawnSeqs(const std::vector<const Seq *> &from, int topSeq, int width, double weight, uint64_t seed,
                    uint64_t stream, int threads, SeqCopies *c);

// Clears the seed flags of the first `top` sequences for another search:
// the windows of `width`, the width the records were laid out for (a search
// of a larger width uses fewer of them).
void clearSeedFlags(Seq *s, int top, int width);
