// The reported motifs as a MEME motif file (minimal format, version 4), the
// form that motif comparison and scanning tools read.
#pragma once
#include <cstdio>
#include <vector>

#include "motifstats.h"

struct KnownMatches;

// Writes the header (a comment naming the run, alphabet, both strands, the
// run's order-0 background and its source) and one MOTIF block per motif in
// the order given: id "<n>-<con>" (con as on the report's header line), the
// degenerate consensus of the report's table as its alternative name (with
// known, the name of its best known match instead when that match's E-value
// is below kNamedMatchE), E its E-value from stats (0 when stats is null),
// and its column probabilities, each row scaled to sum to 1. Write errors
// are the caller's.
void writeMeme(FILE *f, const Input *in, const std::vector<Motif *> &shown, const RunStats *stats,
               const double *bglog, const KnownMatches *known = nullptr);
