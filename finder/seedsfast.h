// The seed stage on bit planes of the top windows and every core. Same
// candidate array as findCandidateMtf (seeds.h), slot for slot and bit for bit.
#pragma once
#include <vector>

#include "input.h"
#include "motif.h"
#include "options.h"

// Enumerates the seeds of the first topSeq sequences like findCandidateMtf:
// which windows are seeds is settled first (a window is skipped when it or
// its reverse complement is an earlier seed), every seed's motif is scored
// from its counts, siteNum and bgSum alone on `threads` threads, the
// candidate-array decisions are replayed in seed order, and only the motifs
// that stay get their site lists. Leaves every used flag of the top
// sequences set, as the one-seed-at-a-time rule does.
void findCandidateMtfFast(const Input *in, Seq *seqs, Motif **motifs, int threads);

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
