// The seed stage on bit planes of the top windows and every core. Same
// candidate array as findCandidateMtf (seeds.h), slot for slot and bit for bit.
#pragma once
#include "motif.h"

// Enumerates the seeds of the first topSeq sequences like findCandidateMtf:
// which windows are seeds is settled first (a window is skipped when it or
// its reverse complement is an earlier seed), every seed's motif is scored
// from its counts, siteNum and bgSum alone on `threads` threads, the
// candidate-array decisions are replayed in seed order, and only the motifs
// that stay get their site lists. Leaves every used flag of the top
// sequences set, as the one-seed-at-a-time rule does.
void findCandidateMtfFast(const Input *in, Seq *seqs, Motif **motifs, int threads);
