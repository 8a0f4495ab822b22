// Vardel: counts the 1- to 4-base words of both strands of a restricted FASTA
// file and writes the Markov background model that Tolvex -f reads.
#include <cstdio>
#include <cstdlib>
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

static int64_t counts[kFiveCells];
static double bg[kMarkovCells];

[[noreturn]] static void printUsage() {
  fprintf(stderr, "Vardel usage:\n");
  fprintf(stderr, "\t-i <input sequence file in restricted FASTA format>\n");
  fprintf(stderr, "\t-o <output background distribution file (default stdout)>\n");
  fflush(stderr);
  errorExit("%s", "");
}

int main(int argc, char **argv) {
  VardelArgs args = parseArgs(argc, argv);
  if (args.usage) printUsage();
  if (args.help) printHelp();
  if (args.version) printVersion();
  if (!args.failure.empty()) {
    fprintf(stderr, "%s\n", args.failure.c_str());
    exit(1);
  }
  if (args.in < 0) errorExit("No input sequence file specified.");
  readSeqFile(args.in, args.inName, counts);
  // Without a base every cell would be inf: a model Tolvex refuses.
  if (counts[0] + counts[1] + counts[2] + counts[3] == 0) errorExit("No bases in input sequence file.");
  printBaseCounts(counts);
  calcBgPbLog(counts, bg);
  calcMkvXsq(counts, bg);
  FILE *out = args.out;
  printBg(out, bg);
  if (args.memeBg) printMemeBg(args.memeBg, counts);
  close(args.in);
  bool ok = closeChecked(out);
  if (args.memeBg) ok = closeChecked(args.memeBg) && ok;
  if (out != stdout) ok = closeChecked(stdout) && ok;
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  return 0;
}
