// Scan mode (--scan): every motif of a motif file, on both strands, over the
// input sequences, in place of the search. The input is streamed in batches,
// each scanned on the run's threads and written in file order.
#pragma once
#include <array>
#include <vector>

#include "motifmatrix.h"
#include "streams.h"

// The order-0 background of a scan: the -f model's first row, else the base
// counts of -b, else those of the input (both strands), read in a first
// pass. Standard input cannot be read twice: without -f or -b it is refused.
std::array<double, 4> scanBackground(Input *in, Streams *st, int threads);

// Writes the site table (to -o, else standard output) and, with --scan-bed,
// the BED file; ends like a run (the exit status is returned).
int runScan(Input *in, Streams *st);
