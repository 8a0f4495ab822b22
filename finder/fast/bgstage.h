// The window background scores on every core.
#pragma once
#include "seq.h"
#include "settings.h"

// The same scores as wholeBgScore, on `threads` threads (sequences are
// independent). Each base's term depends only on its index, so the terms are
// looked up once and every window sums its own in the same order.
void wholeBgScoreFast(Seq *seqs, const double *bglog, const Input *in, int threads);
