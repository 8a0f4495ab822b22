// The run driver: banner, and the phases in order with their progress
// messages (the end of a run: runend.h).
#pragma once
#include <cstdio>
#include <sys/time.h>

#include "motif.h"
#include "streams.h"

// Writes the five banner lines and an empty line.
void printBanner(FILE *out);

// With --peaks: builds the input from the peaks and the genome (before
// anything is written, so that a refused peak file leaves the report empty)
// and hands it on as the input file; writes the --write-fasta file's
// temporary. Does nothing without --peaks.
void readPeakInput(Input *in, Streams *st);

// Runs every phase after the options: input, window scores, candidate
// motifs, seeds, scanning, kRefinePasses refinement passes, report and the
// extra outputs, on the streams the command line opened. reference: the
// straightforward one-thread stages (search/), which the fast ones must
// match byte for byte; otherwise the fast, multi-threaded ones (fast/) on
// in->threads threads (0: one per CPU).
void runSearch(Input *in, Streams *st, bool reference);
