// Scanning and refinement on every core, with the same results as scanning
// and refine (scan.h): candidates are independent of each other.
#pragma once
#include "motif.h"

// scanning, then the given number of refinement passes (refine), on
// `threads` threads: the candidates do not depend on each other, so each
// thread scans a group of them and refines each as soon as its group is
// scanned. Most windows fall
// far below the cut-off: a one-sided test on rounded tables (32 windows at
// a time with AVX2, else a finer estimate with a bound on its rounding
// error) rejects those, and only the others get the exact test.
void scanAndRefineFast(Seq *seqs, const Input *in, const double *bglog, Motif **motifs,
                       int passes, int threads);
