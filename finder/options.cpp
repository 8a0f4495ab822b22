#include "options.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Every stream the command line opens. An -o file is created when met but
// emptied only once the options are all read (or one is refused), so that an
// output found to be one of the input files is left as it was. A stream that a
// later option replaces is never read or written: it is closed after the
// options. Whatever is still held here when a fatal error returns by throwing
// (tests, fuzzing) is closed on the way out; the real program has ended.
struct CommandFiles {
  Input *in;
  std::vector<FILE *> ins, outs;
  std::vector<const char *> outNames;
  explicit CommandFiles(Input *i) : in(i) {}
  CommandFiles(const CommandFiles &) = delete;
  CommandFiles &operator=(const CommandFiles &) = delete;
  ~CommandFiles() {
    for (FILE *f : ins) fclose(f);
    for (FILE *f : outs) fclose(f);
  }
};

// Emptying destroys data only in a regular file; the same device named for
// reading and writing (/dev/null, a terminal) is harmless.
static bool sameRegularFile(FILE *a, FILE *b) {
  struct stat sa, sb;
  if (fstat(fileno(a), &sa) != 0 || fstat(fileno(b), &sb) != 0) return false;
  return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// fopen(name, "w") without the truncation, which waits for settleOutputs.
static FILE *createOutput(const char *name) {
  int fd = open(name, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  if (!f) close(fd);
  return f;
}

// Empties every -o file met so far, as opening it for writing would have.
// False when one of them could not be emptied.
static bool settleOutputs(CommandFiles &files) {
  bool ok = true;
  for (FILE *f : files.outs) {
    struct stat st;
    int fd = fileno(f);
    if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) ok = false;
  }
  return ok;
}

// A refused option: the outputs are what the options before it made them.
[[noreturn]] static void refuse(CommandFiles &files, const char *message) {
  settleOutputs(files);
  errorExit("%s", message);
}

// No output stream to be had: the message goes to standard error, also in
// job mode (the job then ends as after every error).
[[noreturn]] static void outputFailure(CommandFiles &files) {
  settleOutputs(files);
  errorExitOnStderr("Can't open output file.");
}

// An output that is one of the input files (output k, the first found): it
// is closed as it was, with every other output naming an input file (-o X -o
// X -i X), and none of them carries the message (the mode rules hold, with
// standard error as out when out was one of them).
[[noreturn]] static void outputClash(CommandFiles &files, size_t k) {
  const char *name = files.outNames[k];
  for (size_t j = files.outs.size(); j-- > 0;) {
    FILE *f = files.outs[j];
    bool clash = false;
    for (FILE *i : files.ins) clash = clash || sameRegularFile(i, f);
    if (!clash) continue;
    if (files.in->out == f) files.in->out = stderr;
    fclose(f);
    files.outs.erase(files.outs.begin() + (long)j);
    files.outNames.erase(files.outNames.begin() + (long)j);
  }
  settleOutputs(files);
  errorExit("Output file %s is an input file.", name);
}

// An integer option value read as "%d" reads it (leading blanks, a sign,
// anything after the number ignored; glibc's rule on overflow) and accepted
// when it lies in [lo, hi]. Anything else ends the run with the message.
static int intValue(CommandFiles &files, const char *text, int lo, int hi, const char *message) {
  int v;
  if (sscanf(text, "%d", &v) != 1 || v < lo || v > hi) refuse(files, message);
  return v;
}

static FILE *openInput(CommandFiles &files, const char *name, const char *message) {
  FILE *f = fopen(name, "r");
  if (!f) refuse(files, message);
  files.ins.push_back(f);
  for (size_t k = 0; k < files.outs.size(); k++)
    if (sameRegularFile(f, files.outs[k])) outputClash(files, k);
  return f;
}

static FILE *openOutput(CommandFiles &files, const char *name) {
  FILE *f = createOutput(name);
  if (!f) outputFailure(files);
  files.outs.push_back(f);
  files.outNames.push_back(name);
  for (FILE *i : files.ins)
    if (sameRegularFile(i, f)) outputClash(files, files.outs.size() - 1);
  return f;
}

// After the options: the streams of the record stay open, the others close.
static void keepRecordFiles(CommandFiles &files) {
  const Input *in = files.in;
  for (FILE *f : files.ins)
    if (f != in->seqFile && f != in->bgSeqFile && f != in->bgFreqFile) fclose(f);
  for (FILE *f : files.outs)
    if (f != in->out) fclose(f);
  files.ins.clear();
  files.outs.clear();
}

// Later long options (--threads, --help, ...) go here.
static const struct option kLongOptions[] = {
    {nullptr, 0, nullptr, 0},
};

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
  CommandFiles files(in);
  int c;
  // '+': stop at the first argument that is not an option (no permutation).
  while ((c = getopt_long(argc, argv, "+i:w:t:f:b:s:r:n:o:g:c:e:l:y:", kLongOptions, nullptr)) !=
         -1) {
    switch (c) {
      case 'i':
        in->seqFile = openInput(files, optarg, "Can't open input sequence file.");
        in->seqFileName = optarg;
        break;
      case 'w':
        in->width = intValue(files, optarg, 4, 25, "Wrong motif width input.");
        break;
      case 't':
        in->topSeq = intValue(files, optarg, 1, 100, "Wrong top sequences.");
        break;
      case 'c':
        in->confirmSeq = intValue(files, optarg, 1, 2147483647, "Wrong confirm sequences.");
        break;
      case 'e': {
        double v;
        // Written as a negated range test so that not-a-number is refused.
        if (sscanf(optarg, "%lf", &v) != 1 || !(v >= 100.0 && v <= 6000.0))
          refuse(files, "Wrong expected bases/site.");
        in->expBases = v;
        break;
      }
      case 'f':
        in->bgFreqFile = openInput(files, optarg, "Can't open background frequency file.");
        break;
      case 'b':
        in->bgSeqFile = openInput(files, optarg, "Can't open background sequence file.");
        in->bgSeqFileName = optarg;
        break;
      case 's':
        in->mtfCand = intValue(files, optarg, 1, 100, "Wrong top motif candidates.");
        break;
      case 'r':
        in->reportNum = intValue(files, optarg, 1, 30, "Wrong top final motifs to report.");
        break;
      case 'n':
        in->refineIter = intValue(files, optarg, 1, 100, "Wrong top motif candidates.");
        break;
      case 'o':
        in->out = openOutput(files, optarg);
        break;
      case 'g':
        in->quiet = intValue(files, optarg, 0, 1, "Wrong background run.");
        break;
      case 'l':
        in->local = intValue(files, optarg, 0, 1, "Wrong input: local -l.");
        break;
      case 'y':
        // The field holds 3 characters and the terminator: a longer value is
        // refused rather than cut.
        intValue(files, optarg, 0, 49, "Wrong input: jobID -y.");
        if (strlen(optarg) > 3) refuse(files, "Wrong input: jobID -y.");
        strcpy(in->jobID, optarg);
        break;
      default:
        break;  // unknown option or missing value: getopt has said so
    }
  }
  if (!settleOutputs(files)) outputFailure(files);
  if (!in->seqFile) errorExit("No input sequence file specified.");
  keepRecordFiles(files);
  in->scanCut = log(10.0 * in->width);
  return in;
}
