// A motif's best site in a sequence, both strands, scored from lookup
// tables: each window is a few chunks of up to five letters, and each chunk
// one table entry that holds the sum of its columns' log odds.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "similarity.h"

constexpr int kChunkLetters = 5;
constexpr int kMaxChunks = 5;  // a window of the largest width, 25 letters

// The scoring tables of one motif: its log2 odds against an order-0
// background, chunk by chunk, for the motif (fwd) and for its reverse
// complement (rev), both laid over the forward strand.
struct WindowScorer {
  int width;
  int k;                  // letters a chunk: kChunkLetters, or the width when shorter
  int chunks;             // chunks a window
  int at[kMaxChunks];     // where each chunk starts in the window; the last ends with it
  int entries;            // 4^k chunk codes, and one more for a chunk holding another letter
  std::vector<double> fwd, rev;  // chunks x entries, chunk by chunk
  double fwdRest, revRest;       // the most the chunks after the first can add
  std::vector<double> both;      // fwd and rev of each entry side by side, for the best-window scan
};

// Tables for the probabilities p (rows summing to 1) against bg. A chunk's
// entry adds, in column order, log2(p / bg) of the columns the chunk starts
// (the last chunk, which may overlap the one before, only of its new ones);
// a chunk holding another letter has minus infinity.
WindowScorer makeScorer(const ColumnProbs &p, const std::array<double, 4> &bg);

// The chunk code of every k letters of letters[0..len) (codes 0..4): len - k
// + 1 of them (none when len < k), 4^k where another letter is among them.
void chunkCodes(const uint8_t *letters, int len, int k, uint16_t *codes);

// The score of the window at `start` of a forward strand of codes (0..4),
// with the motif (forward) or its reverse complement: the scan's sum for
// that window.
double windowScore(const WindowScorer &s, const uint8_t *forwardCodes, int start, bool forward);

// Whether some window of a sequence, on either strand, scores at least
// `least`: codes are the sequence's chunk codes (chunkCodes), len its
// letters; least is finite. Stops at the first such window.
bool hasSiteAtLeast(const WindowScorer &s, const uint16_t *codes, int len, double least);

// The best score of any window of a sequence on either strand (codes and len
// as for hasSiteAtLeast), minus infinity when it has none: the same sums,
// added in the same order, as hasSiteAtLeast compares.
double bestWindowScore(const WindowScorer &s, const uint16_t *codes, int len);

// Calls found(start, forward) for every window of a sequence, in order of
// start and then forward before reverse, that scores at least `least`
// (exactly as hasSiteAtLeast counts it) with the motif (forward) or its
// reverse complement.
template <class Found>
void windowsAtLeast(const WindowScorer &s, const uint16_t *codes, int len, double least, Found found) {
  if (len < s.width) return;
  size_t e = (size_t)s.entries;
  for (int j = 0; j + s.width <= len; j++) {
    double sf = 0 + s.fwd[codes[j]], sr = 0 + s.rev[codes[j]];
    for (int c = 1; c < s.chunks; c++) {
      uint16_t q = codes[j + s.at[c]];
      sf += s.fwd[(size_t)c * e + q];
      sr += s.rev[(size_t)c * e + q];
    }
    if (sf >= least) found(j, true);
    if (sr >= least) found(j, false);
  }
}

// The sum of the two strands' base counts of sequences with one added to
// each, as probabilities: A and T share one value, C and G the other.
std::array<double, 4> symmetricBackground(const std::array<int64_t, 4> &counts);
