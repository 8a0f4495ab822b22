// The HTML page of a run: its settings and threshold, then per reported
// motif its numbers, logos, probability table and a map of its sites.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "motif.h"
#include "textbuf.h"  // htmlEscape, for the page's callers too

struct KnownMatches;

// Writes one self-contained page (no script, no file or network reference)
// for the reported motifs in report order. Expects the report to have filled
// their consensus strings. With known, each motif's matches among the known
// motifs follow its logos. Write errors are the caller's.
void writeHtml(FILE *f, const Input *in, const std::vector<Motif *> &reported, const Seq *seqs,
               const double *bglog, const KnownMatches *known = nullptr);
