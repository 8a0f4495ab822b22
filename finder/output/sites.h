// The reported motifs' sites as a tab-separated table, one row per site.
#pragma once
#include <cstdio>
#include <vector>

#include "motif.h"

// Log-likelihood ratio of a site: its log-likelihood under the motif's
// current logp minus its background log-likelihood (natural logarithms).
double siteLlr(const Align *a, const Motif *m, int width);

// Writes a '#' line naming the run (provenanceLine) and the header line,
// then for each reported motif in report order and
// each of its sites in list order: rank, consensus, sequence name (without
// its '>'; control characters, tabs included, become blanks), length,
// strand, 1-based forward-strand start, the site's letters and siteLlr.
// Expects logp recomputed by the report. Write errors are the caller's.
void writeSites(FILE *f, const Input *in, const std::vector<Motif *> &reported);
