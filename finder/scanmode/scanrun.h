// Scan mode (--scan): every motif of a motif file, on both strands, over the
// input sequences, in place of the search. The input is streamed in batches,
// each scanned on the run's threads and written in file order. The stages
// have files of their own in this folder: the background (scanbackground),
// the input read again (scaninput), the batches of motifs (motifbatches),
// a pass over the input for one of them (scanpass) in batches of letters
// (scanbatches), the letters' codes (scancodes), the rows (scanrows) and
// the table they make (scantable).
#pragma once

#include "streams.h"

// Writes the site table (to -o, else standard output) and, with --scan-bed,
// the BED file; ends like a run (the exit status is returned).
int runScan(Input *in, Streams *st);
