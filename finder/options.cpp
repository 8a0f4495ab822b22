#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

#include "extras.h"
#include "blocksource.h"
#include "encoding.h"
#include "fatal.h"
#include "run.h"

Input input;

void printUsage() {
  fprintf(stderr, "Tolvexmodule usage:\n");
  fprintf(stderr, "\t-i <input sequences>\n");
  fprintf(stderr, "\t-w <motif width (default %d)>\n", 10);
  fprintf(stderr, "\t-t <number of top sequences to look for candidate motifs (default %d)>\n", 5);
  fprintf(stderr, "\t-c <number of top sequences to confirm candidate motifs (default whole dataset)>\n");
  fprintf(stderr, "\t-e <expectd bases per motif site in the top sequences (don't specify if unknown)>\n");
  fprintf(stderr, "\t-f <background frequency file (default yeast genome intergenic region)>\n");
  fprintf(stderr, "\t-b <background sequence file (default input sequences)>\n");
  fprintf(stderr, "\t-s <number of candidate motifs to scan and refine (default %d)>\n", 30);
  fprintf(stderr, "\t-r <number of top motifs to report at the end (default %d)>\n", 5);
  fprintf(stderr, "\t-n <number of refinement iterations (default %d)>\n", 10);
  fprintf(stderr, "\t-o <output file (default stdout)>\n");
  fprintf(stderr, "\t-g 1 <if you don't want to see messages during the run>\n");
  fflush(stderr);
  errorExit("%s", "");
}

// An integer option value read as "%d" reads it (leading blanks, a sign,
// anything after the number ignored; glibc's rule on overflow) and accepted
// when it lies in [lo, hi]. Anything else ends the run with the message.
static int intValue(const char *text, int lo, int hi, const char *message) {
  int v;
  if (sscanf(text, "%d", &v) != 1 || v < lo || v > hi) errorExit("%s", message);
  return v;
}

static FILE *openInput(const char *name, const char *message) {
  FILE *f = fopen(name, "r");
  if (!f) errorExit("%s", message);
  return f;
}

// The sequence files may be gzip-compressed.
static FILE *openSequences(const char *name, const char *message) {
  FILE *f = openBlockStream(name);
  if (!f) errorExit("%s", message);
  return f;
}

// --seed takes the whole value as a decimal number: unlike the "%d" options
// there is no earlier rule to keep, and a seed of "12ab" is more likely a
// slip than a 12.
static int32_t seedValue(const char *text) {
  char *end;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < 1 || v > 2147483646)
    errorExit("Wrong random seed: --seed takes a whole number from 1 to 2147483646.");
  return (int32_t)v;
}

// Long options only; their codes lie above every option letter.
enum { kOptSeed = 0x200, kOptHelp, kOptVersion, kOptThreads };
static const struct option kLongOptions[] = {
    {"meme", required_argument, nullptr, kOptMeme},
    {"sites", required_argument, nullptr, kOptSites},
    {"html", required_argument, nullptr, kOptHtml},
    {"logos", required_argument, nullptr, kOptLogos},
    {"seed", required_argument, nullptr, kOptSeed},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {"threads", required_argument, nullptr, kOptThreads},
    {nullptr, 0, nullptr, 0},
};

// --threads N: a whole number from 1 to 1024, nothing else around it.
static int threadsValue(const char *text) {
  char *end;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < 1 || v > 1024)
    errorExit("Wrong number of threads: --threads takes a whole number from 1 to 1024.");
  return (int)v;
}

Input *parseInput(Input *in, int argc, char **argv) {
  memset(in, 0, sizeof *in);
  in->width = 10;
  in->topSeq = 5;
  in->mtfCand = 30;
  in->reportNum = 5;
  in->refineIter = 10;
  in->out = stderr;
  in->local = 1;
  if (argc < 2) printUsage();

  argv[0] = const_cast<char *>("Tolvex");  // getopt's diagnostics name the program
  optind = 0;                             // full restart of getopt's scan
  opterr = 1;
  int c;
  // '+': stop at the first argument that is not an option (no permutation).
  while ((c = getopt_long(argc, argv, "+i:w:t:f:b:s:r:n:o:g:c:e:l:y:", kLongOptions, nullptr)) !=
         -1) {
    switch (c) {
      case 'i':
        in->seqFile = openSequences(optarg, "Can't open input sequence file.");
        in->seqFileName = optarg;
        break;
      case 'w':
        in->width = intValue(optarg, 4, 25, "Wrong motif width input.");
        break;
      case 't':
        in->topSeq = intValue(optarg, 1, 100, "Wrong top sequences.");
        break;
      case 'c':
        in->confirmSeq = intValue(optarg, 1, 2147483647, "Wrong confirm sequences.");
        break;
      case 'e': {
        double v;
        // Written as a negated range test so that not-a-number is refused.
        if (sscanf(optarg, "%lf", &v) != 1 || !(v >= 100.0 && v <= 6000.0))
          errorExit("Wrong expected bases/site.");
        in->expBases = v;
        break;
      }
      case 'f':
        in->bgFreqFile = openInput(optarg, "Can't open background frequency file.");
        break;
      case 'b':
        in->bgSeqFile = openSequences(optarg, "Can't open background sequence file.");
        in->bgSeqFileName = optarg;
        break;
      case 's':
        in->mtfCand = intValue(optarg, 1, 100, "Wrong top motif candidates.");
        break;
      case 'r':
        in->reportNum = intValue(optarg, 1, 30, "Wrong top final motifs to report.");
        break;
      case 'n':
        in->refineIter = intValue(optarg, 1, 100, "Wrong top motif candidates.");
        break;
      case 'o': {
        FILE *f = fopen(optarg, "w");
        if (!f) {
          if (in->local) errorExit("Can't open output file.");
          // Job mode: there is no stream for the message but standard error;
          // the job then ends as after every error.
          fprintf(stderr, "Can't open output file.\n");
          endJob(in->out, in->jobID);
        }
        in->out = f;
        break;
      }
      case 'g':
        in->quiet = intValue(optarg, 0, 1, "Wrong background run.");
        break;
      case 'l':
        in->local = intValue(optarg, 0, 1, "Wrong input: local -l.");
        break;
      case 'y':
        // The field holds 3 characters and the terminator: a longer value is
        // refused rather than cut.
        intValue(optarg, 0, 49, "Wrong input: jobID -y.");
        if (strlen(optarg) > 3) errorExit("Wrong input: jobID -y.");
        strcpy(in->jobID, optarg);
        break;
      case kOptMeme:
      case kOptSites:
      case kOptHtml:
      case kOptLogos:
        openExtraOutput(in, c, optarg);
        break;
      case kOptSeed:
        idum = seedValue(optarg);  // replaces the clock's seed; nothing has been drawn yet
        break;
      case kOptHelp:
        printHelp();
      case kOptVersion:
        printVersion();
      case kOptThreads:
        in->threads = threadsValue(optarg);
        break;
      default:
        break;  // unknown option or missing value: getopt has said so
    }
  }
  if (!in->seqFile) errorExit("No input sequence file specified.");
  in->scanCut = log(10.0 * in->width);
  return in;
}
