// Refinement of two candidates at once, with the same results as refine
// (scan.h) pass by pass. Each evaluation is a chain of 4 x width dependent
// additions; evaluating the two candidates' motifs side by side lets the
// two chains run together.
#pragma once
#include "motif.h"

// `passes` refinement passes of a and of b (b may be null), each candidate
// on its own as refineMotif does them.
void refinePair(const Input *in, Motif *a, Motif *b, int passes);
