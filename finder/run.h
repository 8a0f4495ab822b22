// The run driver: banner, phases in order with their progress messages, and
// the end of a run in local and in job mode.
#pragma once
#include <cstdio>
#include <sys/time.h>

#include "motif.h"
#include "streams.h"

// The driver's globals: the sequences of the input file in file order, the
// background log-probabilities (a Markov table of 340 cells, zero-filled),
// the candidate array (mtfCand motifs, ascending score, index 0 the worst)
// and the scratch motif of the seed stage.
extern Seq *seqs;
extern double bglog[340];
extern Motif **motifs;
extern Motif *mtf;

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

// Local mode: the elapsed time line. Job mode: the closing lines, then the
// notification script. Once the report is written whole, puts it (an -o
// file) and the extra outputs in place. Closes the report stream. Returns the
// exit status: 0, or 1 when the report or standard output could not be
// written completely, or when the script could not be started.
int finishUp(const struct timeval &start, Streams *st);
