// The HTML page of a run: its settings and threshold, then per reported
// motif its numbers, logos, probability table and a map of its sites.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "motifstats.h"
#include "textbuf.h"

// Writes one self-contained page (no script, no file or network reference):
// with stats, the distinct motifs first; then the run's settings and the
// motifs shown, in the order given (each with its significance when stats
// holds it). Expects their consensus strings filled. Write errors are the
// caller's.
void writeHtml(FILE *f, const Input *in, const std::vector<Motif *> &shown, const RunStats *stats,
               const Seq *seqs, const double *bglog);
