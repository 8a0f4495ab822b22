// The HTML page of a run: its settings and threshold, then per reported
// motif its numbers, logos, probability table and a map of its sites.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "motifstats.h"
#include "textbuf.h"  // htmlEscape, for the page's callers too

struct KnownMatches;
struct RunNotes;

// Writes one self-contained page (no script, no file or network reference):
// with stats, the distinct motifs first; then the run's settings and the
// motifs shown, in the order given (each with its significance when stats
// holds it, and with known its matches among the known motifs after its
// logos). With notes, the enriched known motifs' section after the distinct
// motifs, each distinct motif's enriched match and each motif's centrality
// plot beside its logos. Expects their consensus strings filled. Write
// errors are the caller's.
void writeHtml(FILE *f, const Input *in, const std::vector<Motif *> &shown, const RunStats *stats,
               const Seq *seqs, const double *bglog, const KnownMatches *known = nullptr,
               const RunNotes *notes = nullptr);
