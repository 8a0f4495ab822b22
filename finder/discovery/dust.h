// Low-complexity stretches (simple repeats such as (GT)n, runs of one base)
// found by a DUST-like triplet score, for the motif analysis to leave out:
// such stretches fill the candidates of ChIP-seq peaks with repeats.
#pragma once
#include <cstdint>
#include <vector>

// Bases a window spans (62 triplets).
constexpr int kDustWindow = 64;

// A stretch scoring above this is low in complexity. The score of an
// interval of l triplets, c_t of them triplet t, is sum_t c_t (c_t - 1) / 2
// divided by l - 1: about l / 128 for random bases (0.5 over a window), l / 4
// for a two-base repeat (15 for a whole window of (GT)n), l / 2 for a run of
// one base.
constexpr double kDustThreshold = 5.0;

// Runs of one base at least this long are masked whatever their score: a run
// lifts a window of random bases above the threshold only from about 27
// bases on (poly-A tails of shorter runs fill candidates too), and a run of
// 12 is rare in random bases (about once in 5 million).
constexpr int kHomopolymerRun = 12;

// The masked bases of a sequence of codes (0..3 A, C, G, T; any other code
// is a letter that is no base, which no triplet or run spans): mask[i] is 1
// when base i lies in a low-complexity stretch, else 0. Every window of
// `window` bases (the whole sequence when it is shorter) whose score is above
// `threshold` may have its best-scoring interval masked, when that scores
// above `threshold` too (so a repeat's random flanks stay): the first and
// the last window of a stretch of such windows and every 8th between do (the
// others' intervals lie mostly within theirs; seeking each costs 60 times a
// window's score); every run of one base of at least `run` bases is masked.
// len 0 gives an empty mask. About 0.4 s a million bases of repeat, 0.01 s a
// million of ordinary sequence.
std::vector<uint8_t> dustMask(const uint8_t *codes, int len, double threshold = kDustThreshold,
                              int window = kDustWindow, int run = kHomopolymerRun);

// The number of masked bases of a mask.
int64_t maskedBases(const std::vector<uint8_t> &mask);
