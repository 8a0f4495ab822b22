// Seed enumeration: every window of the top sequences, on both strands, is a
// seed; the windows that agree with it in at least minMatch positions form
// its motif, and the best motifs are kept in the candidate array.
#pragma once
#include <cstdint>

#include "motif.h"
#include "progress.h"

// The candidate array (mtfCand motifs, ascending score, index 0 the worst)
// and the scratch motif that gathers each seed's sites are the driver's.
//
// Enumerates the seeds of the first topSeq sequences: each sequence's forward
// windows, then its reverse-complement windows. Shows the percent of seeds
// done on a terminal (local mode, no -g 1).
void findCandidateMtf(const Input *in, Seq *seqs, Motif **motifs, Motif **mtf);

// Builds, scores and offers the motif of every unflagged window of one strand
// (codes, its used flags, nWin windows). Windows identical to the seed are
// flagged on their strand and at their mirror on the other strand. With a
// progress line, reports doneBefore + i as window i is reached.
void enumerateSeed(Motif **mtf, const uint8_t *codes, Seq *seqs, const Input *in,
                   uint8_t *used, int nWin, Motif **motifs, Progress *progress = nullptr,
                   uint64_t doneBefore = 0);

// Compares two windows of w codes: 0 when more than maxMis positions differ
// (stopping at the first one beyond), 1 a match with mismatches, -1 identical.
int match(const uint8_t *seed, const uint8_t *win, int w, int maxMis);

// Offers the scratch motif to the candidate array by the rule of
// candidates.h: when it enters, it is marked seeded and the worst candidate
// becomes the scratch motif. Returns whether it entered.
bool insertSeed(Motif **motifs, Motif **mtf, int n);
