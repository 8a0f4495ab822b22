// The summary table: every candidate motif with its significance and its
// group, the most significant first.
#pragma once
#include <cstdio>

#include "motifstats.h"

struct KnownMatches;
struct RunNotes;

// Writes the '#' lines (the run's provenance, what was counted against
// what) and one row per candidate in order of significance, with its best
// known match and that match's E-value when known is given (NA otherwise),
// and its centrality when notes has it (NA otherwise). Expects every
// candidate's consensus filled. Write errors are the caller's.
void writeSummary(FILE *f, const Input *in, const RunStats &stats, const KnownMatches *known = nullptr,
                  const RunNotes *notes = nullptr);
