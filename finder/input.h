// Sequence input: the FASTA reader, the sequence records, the background
// model of the run and the match threshold.
#pragma once
#include <cstdint>
#include <cstdio>

#include "options.h"

// One input sequence with both strands. Window arrays hold one entry per
// window (len - width + 1 of them, none when len < width).
struct Seq {
  char *name;        // header line as read and trimmed, with its '>'
  uint8_t *fwd;      // base codes of the forward strand, len of them
  uint8_t *rev;      // reverse complement: rev[j] = 3 - fwd[len - 1 - j]
  uint8_t *fwdUsed;  // seed flags per forward window; top sequences only, else null
  uint8_t *revUsed;  // the same for the reverse-complement strand
  int len;           // number of bases
  double *fwdBg;     // background log-likelihood of each forward window
  double *revBg;     // the same for the reverse-complement windows
  Seq *next;         // next sequence in file order
};

// The sequences of the input file, in file order.
extern Seq *seqs;
// Background log-probabilities (Markov table of 340 cells, zero-filled).
extern double bglog[340];

// Reads the input file into *head (its records built on up to `threads`
// threads), settles topSeq and confirmSeq, obtains bglog (model file,
// background sequences or the input itself), sets the pseudocounts and
// minMatch and writes the threshold line to in->out. An input without a
// base, a background sequence file without a base, or a model with a cell
// that is not a number or minus infinity ends the run through errorExit.
// Each stream's field is cleared once its reader has closed it.
void readInputFiles(Input *in, double *bglog, Seq **head, int threads);

// Reads a FASTA stream to its end: zeroes counts, then for the input file
// (isInput 1) appends a Seq for every record at the end of *head and counts
// both strands; for a background file (0) only counts them. Closes the
// stream. Lines end at '\n', stop at a NUL and are trimmed by mystrlen's
// rule; blank lines are skipped. Text before the first header is dropped
// when a header follows; at the end without any header it is dropped for the
// input file and counted for a background file. Letters other than ACGT
// draw their bases in file order. A failed read, or a file that begins with
// a UTF-8 byte-order mark, ends the run through errorExit, naming the file
// (in->seqFileName or in->bgSeqFileName); so does an input record over
// INT_MAX bases or out of memory.
void readSeqFile(FILE *f, int isInput, Seq **head, int64_t *counts, Input *in, int threads);

// Frees every record of a list, with the others read at the same time: the
// records of one reading share one mapping (the run itself never frees them;
// tests and fuzzers do).
void freeSeqs(Seq *head);

// Number of windows of width w on a strand of len bases (0 when len < w).
inline int windowCount(int len, int w) { return len < w ? 0 : len - w + 1; }
