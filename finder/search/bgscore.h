// Background log-likelihood of every window of the motif width.
#pragma once
#include <cstdint>

#include "seq.h"
#include "settings.h"

// Fills fwdBg and revBg of every sequence: entry i scores the window that
// starts at index i of its strand, with that strand's preceding bases as
// context.
void wholeBgScore(Seq *seqs, const double *bglog, const Input *in);

// Log-likelihood of the window of w codes at codes[0..w), which starts at
// index start of its strand: each base scored at the order min(order, its
// index), its context the bases just before it (read at negative offsets, never
// before the strand's start). Terms are added from the first base to the
// last. An order outside 0..3 scores 0.0.
double seqBgScore(const uint8_t *codes, int start, int w, int order, const double *bglog);
