// Scanning and refinement on every core, with the same results as scanning
// and refine (scan.h): candidates are independent of each other.
#pragma once
#include "input.h"
#include "motif.h"
#include "options.h"

// scanning on `threads` threads. Most windows fall far below the cut-off:
// a cheap estimate of their log-likelihood, with a bound on its rounding
// error, rejects those, and only the others get the exact test.
void scanningFast(Seq *seqs, const Input *in, const double *bglog, Motif **motifs, int threads);

// The five refinement passes of the run on `threads` threads, each
// candidate refined pass after pass as refine does.
void refineFast(const Input *in, Motif **motifs, int passes, int threads);
