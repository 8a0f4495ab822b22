// The settings of a run and the limits every stage shares.
#pragma once
#include <cstddef>
#include <string>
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
  bool widthGiven;    // -w was given (else the statistics search their default widths)
  int minMatch;       // positions a window must share with a seed
  int seqNum;         // sequences read from the input file
  int topSeq;         // leading sequences whose windows are seeds (-t)
  int confirmSeq;     // leading sequences used to confirm; 0: not given (-c)
  int mtfCand;        // candidate motifs kept, scanned and refined (-s)
  int reportNum;      // motifs in the report (-r)
  int refineIter;     // accepted and kept; the run always makes kRefinePasses (-n)
  int bgOrder;        // Markov order of the background in use, 0..3
  bool quiet;         // no progress messages (-g)
  double pseudo[4];   // pseudocount of A, C, G, T
  double pseudoSum;   // total pseudocount
  double scanCut;     // ln(10 * width): window cut-off when scanning
  double expBases;    // expected bases per site; 0: not given (-e)
  char jobID[4];      // job identifier, at most 3 characters (-y)
  bool local;         // local mode; false: job mode (-l)
  int threads;        // worker threads (--threads); 0: one per CPU this process may use
  bool scanMode;      // scan the input with the motifs of --scan instead of searching
  bool compareMode;   // compare the motif files of --compare with each other instead of searching
  double scanP;       // sites with a p-value below this are written (--scan-p)
  BgSource bgSource;  // what the background model was made from
  bool maskLowercase; // lower-case letters are read as other letters (--mask-lowercase)
  bool keepLetters;   // each sequence keeps its letters as read (the motif statistics)
  bool inSample;      // the statistics count on the sequences searched (--in-sample)
  int nullRuns;       // null searches that calibrate the E-values of a small input (--null-runs)
  int eraseRounds;    // rounds after the first, each with the last round's best motif's sites masked (--erase-rounds)
  bool shuffleGiven;  // --shuffle-order was given
  bool distinct;      // the extra outputs show the distinct motifs (--distinct)
  bool wordSeeds;     // the statistics' search adds word seeds (off with --no-word-seeds)
  bool noDust;        // low-complexity stretches are not masked (--no-dust)
  double evalue;      // motifs below this E-value are significant (--evalue)
  bool allCandidates; // the extra outputs list every reported candidate (--all-candidates)
  bool centred;       // the sequences are centred on their summits (--centred, or --peaks)
  int shuffleOrder;   // controls keep the counts of words of this many letters (--shuffle-order)
  bool seedGiven;     // --seed was given
  bool reportOnStdout; // -o - puts the report on standard output, the progress lines on standard error
  int seed;           // the random source's first state (--seed, or from the clock)
  std::string command;  // the command line as the extra outputs name it (each word shell-quoted)
  const char *seqFileName;    // names of the two sequence files, for messages
  const char *bgSeqFileName;
  const char *bgFreqFileName;   // -f
  const char *controlFileName;  // --control
  const char *genomeFileName;   // --genome of a --peaks run, else null
  int peakSize;                 // --size of a --peaks run: window bases, 0 each interval whole
};

// The one settings record of the program.
extern Input input;
