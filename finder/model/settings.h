// The settings of a run and the limits every stage shares.
#pragma once
#include <cstddef>
#include <vector>

// Motif widths the finder handles: a window packs into one 64-bit word, two
// bits a base, and every fixed-size table of the stages is sized from the
// largest width.
constexpr int kMinWidth = 4;
constexpr int kMaxWidth = 25;

// Sites a scan writes: p-value below this, unless --scan-p says otherwise.
constexpr double kDefaultScanP = 1e-4;

// Refinement passes of every run (-n is accepted but not consulted).
constexpr int kRefinePasses = 5;

// Where the background model of the run came from.
enum BgSource { kBgFromInput, kBgFromSequenceFile, kBgFromModelFile };

// The E-value below which a motif is significant, unless --evalue says.
constexpr double kDefaultEvalue = 0.05;

// The settings of one run. Fields without a command-line option are set by
// the input reader (minMatch, seqNum, bgOrder, bgSource, pseudo, pseudoSum)
// or computed after the options (scanCut). The files the options name are
// opened by the command line and handed to the stages that read or write
// them; only their names are kept here, for messages.
struct Input {
  int width;          // motif width W, kMinWidth..kMaxWidth: the report's search (-w)
  std::vector<int> widths;  // every width -w names, ascending; one entry for a single width
  int widthGiven;     // 1: -w was given (else the statistics search their default widths)
  int minMatch;       // positions a window must share with a seed
  int seqNum;         // sequences read from the input file
  int topSeq;         // leading sequences whose windows are seeds (-t)
  int confirmSeq;     // leading sequences used to confirm; 0: not given (-c)
  int mtfCand;        // candidate motifs kept, scanned and refined (-s)
  int reportNum;      // motifs in the report (-r)
  int refineIter;     // accepted and kept; the run always makes kRefinePasses (-n)
  int bgOrder;        // Markov order of the background in use, 0..3
  int quiet;          // 1: no progress messages (-g)
  double pseudo[4];   // pseudocount of A, C, G, T
  double pseudoSum;   // total pseudocount
  double scanCut;     // ln(10 * width): window cut-off when scanning
  double expBases;    // expected bases per site; 0: not given (-e)
  char jobID[4];      // job identifier, at most 3 characters (-y)
  int local;          // 1 local mode, 0 job mode (-l)
  int threads;        // worker threads (--threads); 0: one per CPU this process may use
  int scanMode;       // 1: scan the input with the motifs of --scan instead of searching
  int compareMode;    // 1: compare the motif files of --compare with each other instead of searching
  double scanP;       // sites with a p-value below this are written (--scan-p)
  BgSource bgSource;  // what the background model was made from
  int maskLowercase;  // 1: lower-case letters are read as other letters (--mask-lowercase)
  int keepLetters;    // 1: each sequence keeps its letters as read (the motif statistics)
  int inSample;       // 1: the statistics count on the sequences searched (--in-sample)
  int nullRuns;       // null searches that calibrate the E-values of a small input (--null-runs)
  int eraseRounds;    // rounds after the first, each with the last round's best motif's sites masked (--erase-rounds)
  int shuffleGiven;   // 1: --shuffle-order was given
  int distinct;       // 1: the extra outputs show the distinct motifs (--distinct)
  int wordSeeds;      // 1: the statistics' search adds word seeds (off with --no-word-seeds)
  int noDust;         // 1: low-complexity stretches are not masked (--no-dust)
  double evalue;      // motifs below this E-value are significant (--evalue)
  int allCandidates;  // 1: the extra outputs list every reported candidate (--all-candidates)
  int centred;        // 1: the sequences are centred on their summits (--centred, or --peaks)
  int shuffleOrder;   // controls keep the counts of words of this many letters (--shuffle-order)
  int seedGiven;      // 1: --seed was given
  int reportOnStdout; // 1: -o - puts the report on standard output, the progress lines on standard error
  int seed;           // the random source's first state (--seed, or from the clock)
  int argc;           // the command line, for the extra outputs to name
  char **argv;
  const char *seqFileName;    // names of the two sequence files, for messages
  const char *bgSeqFileName;
  const char *bgFreqFileName;   // -f
  const char *controlFileName;  // --control
  const char *seqText;          // the input's text when made in memory (--peaks), else null;
                                // the search splits it in place and then frees it
  size_t seqTextLen;
  const char *genomeFileName;   // --genome of a --peaks run, else null
  int peakSize;                 // --size of a --peaks run: window bases, 0 each interval whole
};

// The one settings record of the program.
extern Input input;
