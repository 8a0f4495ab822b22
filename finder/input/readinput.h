// Sequence input: the input file's records, the background model of the run
// and the match threshold.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "recordmap.h"
#include "seq.h"
#include "settings.h"

// The files the run reads, opened by the command line (null when not given).
// Each reader closes its stream and the field is cleared then, so a field
// still set after a fatal error that returns (tests, fuzzing) is a stream
// still open.
struct InputFiles {
  FILE *seqFile;     // input sequences (-i)
  FILE *bgSeqFile;   // background sequences (-b)
  FILE *bgFreqFile;  // background model (-f)
  FILE *controlFile; // control sequences of the motif statistics (--control)
  const char *seqText;  // the input's text when made in memory (--peaks), read in place of
  size_t seqTextLen;    // seqFile; null otherwise. The search splits it in place.
};

// Reads the input file into *head (its records built on up to `threads`
// threads), settles topSeq and confirmSeq, obtains bglog (model file,
// background sequences or the input itself, recorded in bgSource), sets the
// pseudocounts and minMatch and writes the threshold line to out. An input
// without a base, a background sequence file without a base, or a model
// whose cells would make a score or the threshold not a finite number (a
// cell not a number, minus infinity or finite beyond +-700; a Pm not above
// 0 or above 1) ends the run through errorExit, nothing of the threshold
// line written.
void readInputFiles(Input *in, InputFiles *files, FILE *out, double *bglog, Seq **head,
                    int threads);

// For the width in->width: sets minMatch from the order-0 cells of bglog, a
// model readInputFiles accepted, and writes the threshold line to out.
void writeThreshold(Input *in, FILE *out, const double *bglog);

// The minimum match of the threshold line for a search of `width`.
int minMatchFor(int width, const double *bglog);

// The control sequences of the motif statistics (--control), as codes only
// (4 for a letter other than ACGT, or a lower-case one with
// --mask-lowercase): sequence k is codes[starts[k]] .. lens[k] letters.
struct ControlSeqs {
  std::vector<uint8_t> codes;
  std::vector<size_t> starts;
  std::vector<int> lens;
};

// Reads the control file whole, like the input file (same line rules and
// refusals, naming it as the control sequence file), and closes it. A file
// without a base is refused with "No sequences in control sequence file.".
// maskLowercase: lower-case letters are read as other letters.
void readControlFile(FILE *f, const Input *in, bool maskLowercase, ControlSeqs *out);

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
