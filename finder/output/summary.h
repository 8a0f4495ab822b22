// The summary table: every candidate motif with its significance and its
// group, the most significant first.
#pragma once
#include <cstdio>

#include "motifstats.h"

// Writes the '#' lines (the run's provenance, what was counted against
// what) and one row per candidate in order of significance. Expects every
// candidate's consensus filled. Write errors are the caller's.
void writeSummary(FILE *f, const Input *in, const RunStats &stats);
