// The order-0 background of a scan: the -f model's first row, else the base
// counts of -b, else those of the input (both strands), read in a first
// pass.
#pragma once
#include <array>

#include "streams.h"

// The background, its source noted in in->bgSource; the -f or -b file is
// read and closed. Standard input cannot be read twice: without -f or -b
// it is refused. A base the background never sees is given 1e-6, so that
// its sites do not score infinitely.
std::array<double, 4> scanBackground(Input *in, Streams *st, int threads);
