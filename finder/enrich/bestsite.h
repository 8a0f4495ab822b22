// A motif's best window in a sequence, either strand, on the integer scores
// of its exact site p-values: the window's letters read as chunks of up to
// five, each chunk one table entry of its columns' summed steps, so a
// window costs a few lookups a strand whatever its width.
#pragma once
#include <cstdint>
#include <vector>

#include "sitepvalue.h"

constexpr int kBestChunk = 5;  // letters a chunk (4^5 codes, and one for another letter)
constexpr int32_t kNoSite = INT32_MIN;  // the best score of a sequence without a window

struct BestScorer {
  int width = 0;
  int chunks = 0;               // chunks a window; 0: narrower than a chunk, scored letter by letter
  std::vector<int> at;          // where each chunk starts; the last ends with the window
  std::vector<int32_t> fwd, rev;  // chunks x 1025 entries, the motif and its reverse complement
  int32_t fwdRest = 0, revRest = 0;  // the most the chunks after the first can add
  std::vector<int32_t> fwdAfter, revAfter;  // [c]: the most the chunks after chunk c can add
  std::vector<int32_t> reach;  // per first chunk's code: the most either strand's window can score
  const ScoreMatrix *mf = nullptr, *mr = nullptr;  // the matrices (for narrow motifs)
  int32_t revShift = 0;
};

// The tables of a motif's forward and reverse-complement matrices (both laid
// over the forward strand, as the scan takes them), the reverse strand's
// scores raised by revShift: a matrix pair whose thresholds differ (a
// background that is not its own complement) compares both strands with the
// forward one's. Keeps pointers to both matrices.
BestScorer makeBestScorer(const ScoreMatrix &fwd, const ScoreMatrix &rev, int32_t revShift = 0);

// The chunk code of every kBestChunk letters of letters[0..len) (codes
// 0..4): len - 4 of them, 1024 where another letter is among them.
void bestChunkCodes(const uint8_t *letters, int len, uint16_t *codes);

struct BestSite {
  int32_t steps = kNoSite;  // the best window's integer score
  int start = -1;           // its first letter (forward strand)
  bool forward = true;
};

// The best window of a sequence (its letters and their bestChunkCodes) among
// those that score at least `least`; the earliest on a tie, the forward
// strand before the reverse. steps is kNoSite when no window reaches least.
// A window holding another letter never counts: least is at least 0.
BestSite bestSite(const BestScorer &s, const uint8_t *letters, const uint16_t *codes, int len,
                  int32_t least);
