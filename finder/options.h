// Tolvex settings: the record filled from the command line, and the usage text.
#pragma once
#include <cstdio>

// The settings of one run. Fields without a command-line option are set by
// the input reader (minMatch, seqNum, bgOrder, pseudo, pseudoSum) or computed
// after the options (scanCut).
struct Input {
  int width;          // motif width W, 4..25 (-w)
  int minMatch;       // positions a window must share with a seed
  int seqNum;         // sequences read from the input file
  int topSeq;         // leading sequences whose windows are seeds (-t)
  int confirmSeq;     // leading sequences used to confirm; 0: not given (-c)
  int mtfCand;        // candidate motifs kept, scanned and refined (-s)
  int reportNum;      // motifs in the report (-r)
  int refineIter;     // accepted and kept; the run always makes five passes (-n)
  int bgOrder;        // Markov order of the background in use, 0..3
  int quiet;          // 1: no progress messages (-g)
  double pseudo[4];   // pseudocount of A, C, G, T
  double pseudoSum;   // total pseudocount
  double scanCut;     // ln(10 * width): window cut-off when scanning
  double expBases;    // expected bases per site; 0: not given (-e)
  char jobID[4];      // job identifier, at most 3 characters (-y)
  int local;          // 1 local mode, 0 job mode (-l)
  FILE *seqFile;      // input sequences (-i)
  FILE *bgSeqFile;    // background sequences (-b)
  FILE *bgFreqFile;   // background model (-f)
  FILE *out;          // report stream (-o), standard error by default
  FILE *memeFile;     // extra outputs, null when not asked for: MEME motifs (--meme),
  FILE *sitesFile;    // site table (--sites),
  FILE *htmlFile;     // HTML page (--html)
  const char *logoDir;  // and the directory of the logo files (--logos)
  const char *seqFileName;    // names of the two sequence files, for read errors
  const char *bgSeqFileName;
};

// The one settings record of the program.
extern Input input;

// Zeroes the record, stores the defaults and takes the options in order,
// acting on each at once (files are opened, values checked and stored). A
// refused value ends the run through errorExit. An empty command line prints
// the usage text; --help and --version print theirs and end with status 0.
// --seed N sets idum. Sets argv[0] to "Tolvex" for getopt's diagnostics.
Input *parseInput(Input *in, int argc, char **argv);

// Writes the usage text to standard error and ends through errorExit("").
[[noreturn]] void printUsage();

// --help: every option with its default on standard output, exit 0.
[[noreturn]] void printHelp();

// --version: "Tolvex VERSION" on standard output, exit 0.
[[noreturn]] void printVersion();
