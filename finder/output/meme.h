// The reported motifs as a MEME motif file (minimal format, version 4), the
// form that motif comparison and scanning tools read.
#pragma once
#include <cstdio>
#include <vector>

#include "motif.h"

struct KnownMatches;

// Writes the header (alphabet, both strands, the run's order-0 background)
// and one MOTIF block per reported motif in report order: id "<rank>-<con>"
// (con as on the report's header line), the degenerate consensus of the
// report's table as its alternative name, and its column
// probabilities, each row scaled to sum to 1. With known, a motif whose best
// known match has an E-value below kNamedMatchE takes that match's name as
// its alternative name instead. Write errors are the caller's.
void writeMeme(FILE *f, const Input *in, const std::vector<Motif *> &reported, const double *bglog,
               const KnownMatches *known = nullptr);
