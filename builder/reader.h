// Restricted FASTA reading: one header line, then one sequence line holding
// the whole sequence. Lines of any length are streamed, never held whole.
#pragma once
#include <cstdint>
#include <cstdio>

// Zeroes the 780-cell five-letter table and adds the words of both strands of
// every sequence line of the stream (a file descriptor, plain or gzip) to it.
// A format error echoes the offending line on stderr and ends through
// errorExit; a failed read or corrupt gzip data ends with "Could not read
// input file NAME!" (exit 1). When stdout is a terminal, shows the percent
// read on it meanwhile. Does not close fd.
void readSeqFile(int fd, const char *name, int64_t *counts5);

// Prints the base-count line "A: n; C: n; G: n; T: n" on stdout.
void printBaseCounts(const int64_t *counts5);

// Adds the words of both strands of one line of text (n characters, already
// trimmed) to the table: the per-position reference of what readSeqFile counts.
void countLine5(const char *text, int64_t n, int64_t *counts5);
