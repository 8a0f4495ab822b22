// Scanning and refinement of the candidate motifs.
#pragma once
#include "input.h"
#include "motif.h"
#include "options.h"

// Extends every seeded candidate whose score is not exactly 0 with windows of
// the sequences after the top ones, up to list position confirmSeq
// (excluded): a window scoring above scanCut against the motif is counted in
// and kept only when it raises the score. Shows the percent done on a
// terminal (local mode, no -g 1).
void scanning(Seq *seqs, const Input *in, Motif **motifs);

// One refinement pass: every candidate whose siteNum changed since its last
// pass drops, in list order, each site whose removal raises the score.
void refine(const Input *in, Motif **motifs);
