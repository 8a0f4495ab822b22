// Scanning and refinement on every core, with the same results as scanning
// and refine (scan.h): candidates are independent of each other.
#pragma once
#include "input.h"
#include "motif.h"
#include "options.h"

// scanning on `threads` threads, the candidates in one group a thread, each
// group over cache-sized blocks of sequences. Most windows fall far below
// the cut-off: a one-sided test on rounded tables (32 windows at a time with
// AVX2, else a finer estimate with a bound on its rounding error) rejects
// those, and only the others get the exact test.
void scanningFast(Seq *seqs, const Input *in, const double *bglog, Motif **motifs, int threads);

// The five refinement passes of the run on `threads` threads, each
// candidate refined pass after pass as refine does.
void refineFast(const Input *in, Motif **motifs, int passes, int threads);
