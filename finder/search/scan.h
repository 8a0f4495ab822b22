// Scanning and refinement of the candidate motifs.
#pragma once
#include "logcache.h"
#include "motif.h"

// Tries one window of q at pos against m: counted in when its
// log-likelihood ratio passes scanCut, kept as a site when the motif then
// scores above *best (which becomes that score), counted out otherwise.
// Returns 0 when the window did not pass the cut-off, 1 kept, 2 counted out.
// An undo does not evaluate again: logp and score keep what the evaluation
// with the window counted in left. With a cache, evaluations go through it
// (the same values, fewer logarithms).
int tryWindow(Motif *m, const Input *in, Seq *q, int pos, const uint8_t *codes, double bgScore,
              double *best, LogCache *cache = nullptr);

// Extends every seeded candidate whose score is not exactly 0 with windows of
// the sequences after the top ones, up to list position confirmSeq
// (excluded): a window scoring above scanCut against the motif is counted in
// and kept only when it raises the score. Shows the percent done on a
// terminal (local mode, no -g 1).
void scanning(Seq *seqs, const Input *in, Motif **motifs);

// One refinement pass on one candidate (see refine).
void refineMotif(const Input *in, Motif *m);

// One refinement pass: every candidate whose siteNum changed since its last
// pass drops, in list order, each site whose removal raises the score.
void refine(const Input *in, Motif **motifs);
