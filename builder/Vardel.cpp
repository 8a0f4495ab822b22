// Vardel: counts the 1- to 4-base words of both strands of a FASTA file
// (restricted, or ordinary with --fasta) and writes the Markov background
// model that Tolvex -f reads.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

#include "bgfile.h"
#include "chisq.h"
#include "encoding.h"
#include "fatal.h"
#include "help.h"
#include "markov.h"
#include "memebg.h"
#include "options.h"
#include "output.h"
#include "reader.h"
#include "regions.h"
#include "threads.h"

static int64_t counts[kFiveCells];
static int64_t markov[kMarkovCells];  // --four-letter: the words of the drawn text
static double bg[kMarkovCells];

[[noreturn]] static void printUsage() {
  // Fixed wording, kept as it stands: do not reword.
  fprintf(stderr, "Vardel usage:\n");
  fprintf(stderr, "\t-i <input sequence file in restricted FASTA format>\n");
  fprintf(stderr, "\t-o <output background distribution file (default stdout)>\n");
  fflush(stderr);
  errorExit("%s", "");
}

// --regions reads the -i genome by region, so it needs a file HTSlib can
// index, not a stream.
static void countRegionsOf(const VardelArgs &args, int64_t *c) {
  if (std::string(args.inName) == "-")
    errorExit("--regions needs -i to name a genome file, not standard input.");
  countRegions(args.inName, args.regions, c, args.fourLetter);
}

static int run(int argc, char **argv) {
  VardelArgs args = parseArgs(argc, argv);
  if (args.usage) printUsage();
  if (args.help) printHelp();
  if (args.version) printVersion();
  if (!args.failure.empty()) {
    fprintf(stderr, "%s\n", args.failure.c_str());
    exit(1);
  }
  if (args.in < 0) errorExit("No input sequence file specified.");
  // Only the four-letter reading draws.
  if (args.fourLetter) {
    if (args.seed)
      idum = args.seed;
    else
      initRand();
  }
  if (args.regions) {
    countRegionsOf(args, counts);
  } else {
    ReadOptions read;
    read.form = args.fasta ? FastaForm::kOrdinary : FastaForm::kRestricted;
    read.threads = threadCount(args.threads);
    read.fourLetter = args.fourLetter;
    readSeqFile(args.in, args.inName, counts, read);
  }
  // Without a base every cell would be inf: a model Tolvex refuses.
  if (counts[0] + counts[1] + counts[2] + counts[3] == 0) errorExit("No bases in input sequence file.");
  if (args.fourLetter) {
    // The earlier revision prints neither the base counts nor the chi-square.
    markovCounts(counts, markov);
    calcMarkovLog(bg, markov);
  } else {
    printBaseCounts(counts);
    calcBgPbLog(counts, bg);
    calcMkvXsq(counts, bg);
  }
  FILE *out = args.model.f ? args.model.f : stdout;
  printBg(out, bg);
  if (args.memeBg.f) printMemeBg(args.memeBg.f, counts);
  close(args.in);
  bool ok = args.model.f ? finishStaged(&args.model) : flushChecked(stdout);
  if (args.memeBg.f) ok = finishStaged(&args.memeBg) && ok;
  ok = closeChecked(stdout) && ok;
  // The files take their place only after a run that went through: a
  // refused or failed run leaves an old model as it was and makes none.
  if (ok) ok = commitStaged(&args.model) && commitStaged(&args.memeBg);
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  return 0;
}

// A failed allocation (the gzip inflater's state and buffer, the option
// lists, the line buffers; libc's FILE through outOfMemory) ends the run with
// "Out of memory." on standard error, like a failed read, and exit 1. The
// handler of operator new says it at once, throwing nothing (under a cap so
// tight that an exception could not be allocated either); a std::bad_alloc
// thrown all the same is caught in main. Nothing on this path allocates
// (standard error is unbuffered). On a task of parallelFor the handler
// throws, for the thread that started the tasks to end the run.
[[noreturn]] static void outOfMemoryExit() {
  fputs("Out of memory.\n", stderr);
  exit(1);
}

static void outOfMemoryHandler() {
  if (inParallelTask()) throw std::bad_alloc();
  outOfMemoryExit();
}

int main(int argc, char **argv) {
  std::set_new_handler(outOfMemoryHandler);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    outOfMemoryExit();
  }
}
