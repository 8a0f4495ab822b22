// Word seeds: the short words most enriched in the positive sequences
// against their controls, each counted once a sequence on either strand,
// and windows of the motif width around their occurrences, which the seed
// stage grows into candidates like the windows of the top sequences. They
// see every positive sequence, not only the top ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "motif.h"
#include "significance.h"

// Word lengths counted, and words kept after declumping, unless said.
constexpr int kShortestWord = 6;
constexpr int kLongestWord = 8;
constexpr int kWordsKept = 10;
// Occurrences of a word made seed windows, unless said.
constexpr int kWindowsPerWord = 3;

// One word of the count: a word and its reverse complement are one word,
// named by the lesser of the two as packed codes.
struct EnrichedWord {
  uint32_t word;        // 2 bits a base, the first base most significant
  int len;              // bases
  int64_t hits;         // positive sequences holding it on either strand
  int64_t controlHits;  // control sequences holding it
  double log10p;        // one-sided Fisher exact test of the two counts
};

// The word's letters ("ACGTAC").
std::string wordText(const EnrichedWord &w);

// Sequences and their masks: masks[k] null, or len bytes of which 1 marks a
// base left out (a word over it is not counted). masks empty: none.
struct MaskedSeqs {
  CodeSeqs seqs;
  std::vector<const uint8_t *> masks;
};

// Every word of shortest..longest bases (within kShortestWord..kLongestWord
// at most: 4 to 8 allowed), counted once in each positive and each control
// sequence it occurs in, on either strand, over bases 0..3 only (a code 4 or
// a masked base ends a word). The words held by more positives than the
// controls would give (hits / positives above controlHits / controls, at
// least 2 hits) are ranked by log10p, then by more hits, then the longer,
// then the lesser word; then declumped: going down the ranks, a word is
// dropped when it overlaps a word kept, on either strand, in all but one
// base of the shorter of the two (a shift of one, or one inside the other).
// Returns the first `most` words kept.
std::vector<EnrichedWord> enrichedWords(const MaskedSeqs &positives, const MaskedSeqs &controls,
                                        int most = kWordsKept, int shortest = kShortestWord,
                                        int longest = kLongestWord);

// Whether two words overlap in all but one base of the shorter, on either
// strand: the declumping rule.
bool wordsOverlap(uint32_t a, int lenA, uint32_t b, int lenB);

// A window of a positive sequence: the seed stage's form of a seed.
struct SeedWindow {
  int seq;       // index of the sequence in the positives (file order)
  int start;     // 0-based first base of the window on the forward strand
  bool forward;  // the window as read on the forward strand, or its reverse complement
};

// The seed windows of the words, best word first: for each, its first
// `perWord` occurrences in the positives, in sequence order (the strongest
// sequences first, one occurrence a sequence, the first found on the
// forward strand; masked bases excluded as in the count), each as the
// window of `width` bases centred on it (ties to the left), moved inside the
// sequence at its ends, on the strand where the word reads as given. A
// sequence shorter than the width gives none.
std::vector<SeedWindow> wordSeedWindows(const std::vector<EnrichedWord> &words, const MaskedSeqs &positives,
                                        int width, int perWord = kWindowsPerWord);

// Offers the motif of each seed window to the candidate array, built as the
// seed stage builds a top window's motif (every window, either strand, of
// the first `gather` sequences that matches the seed in at least minMatch
// positions, scored, kept by insertSeed when among the best), but without
// flagging any window as used: with gather = topSeq a window's motif is the
// one the seed stage makes of it; a larger gather lets a word that the top
// sequences lack gather its sites where it is. seqs are the positives in the
// order the windows' indices count, with the window scores of in->width
// made for the first `gather`. The windows that match each seed are sought
// on up to `threads` threads; the motifs are built and offered in order.
void offerSeedWindows(const std::vector<SeedWindow> &windows, Seq *seqs, const Input *in, int gather,
                      Motif **motifs, Motif **mtf, int threads = 1);
