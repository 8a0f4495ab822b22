// Vardel's input: restricted FASTA (one header line, then one sequence line
// holding the whole sequence) or, when asked, ordinary FASTA. Lines of any
// length are streamed, never held whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fastascan.h"

struct ReadOptions {
  FastaForm form = FastaForm::kRestricted;
  int threads = 1;
  // The earlier revision's reading (see FastaScan): the bases drawn for other
  // letters come from idum, which is left after the last draw; the table
  // then holds the words of the drawn text only.
  bool fourLetter = false;
  // A stretch that logs more runs of other letters than this (each waits for
  // the stretches before it to be counted) gives way to the reading in order,
  // so that memory stays bounded. Tests make it small.
  size_t maxRuns = (size_t)1 << 20;
  // The stretch of text one task counts (of a bgzip file: of its plain
  // text); a file shorter than two stretches (bgzip: one, stored) is read in
  // order. Tests make them small to put stretch edges everywhere.
  size_t plainPiece = (size_t)4 << 20;
  size_t bgzfPiece = (size_t)2 << 20;
};

// Zeroes the 780-cell five-letter table and adds the words of both strands of
// every sequence of the stream (a file descriptor, plain, gzip or bgzip) to
// it. With several threads a regular file is read in stretches on all of them
// (a bgzip one inflated by HTSlib), with the same counts. A format error
// echoes the offending line on stderr and ends through errorExit; a failed
// read or corrupt gzip data ends with "Could not read input file NAME!"
// (exit 1). When stdout is a terminal, shows the percent read on it
// meanwhile. Does not close fd.
void readSeqFile(int fd, const char *name, int64_t *counts5, const ReadOptions &opt);

// The same, restricted FASTA on one thread.
void readSeqFile(int fd, const char *name, int64_t *counts5);

// Prints the base-count line "A: n; C: n; G: n; T: n" on stdout.
void printBaseCounts(const int64_t *counts5);

// Adds the words of both strands of one line of text (n characters, already
// trimmed) to the table: the per-position reference of what readSeqFile counts.
void countLine5(const char *text, int64_t n, int64_t *counts5);

// The same for the four-letter reading, into a Markov table of counts: the
// line's other letters replaced in text by bases drawn from idum.
void countLine4(char *text, int64_t n, int64_t *counts);

// The Markov table of counts (340 cells) of the A, C, G, T words of a
// five-letter table.
void markovCounts(const int64_t *counts5, int64_t *counts);
