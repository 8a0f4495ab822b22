// Vardel: counts the 1- to 4-base words of both strands of a restricted FASTA
// file and writes the Markov background model that Tolvex -f reads.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include "bgfile.h"
#include "chisq.h"
#include "encoding.h"
#include "fatal.h"
#include "markov.h"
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
  FILE *out = stdout;
  int in = -1;
  const char *inName = nullptr;
  if (argc < 2) printUsage();
  argv[0] = const_cast<char *>("Vardel");  // getopt's diagnostics name the program
  int c;
  while ((c = getopt(argc, argv, "+i:o:")) != -1) {
    if (c == 'i') {
      in = open(optarg, O_RDONLY);
      if (in < 0) {
        fprintf(stderr, "Could not open input file!\n");
        exit(1);
      }
      inName = optarg;
    } else if (c == 'o') {
      out = fopen(optarg, "w");
      if (!out) {
        fprintf(stderr, "Could not open output file!\n");
        exit(1);
      }
    }
  }
  if (in < 0) errorExit("No input sequence file specified.");
  readSeqFile(in, inName, counts);
  printBaseCounts(counts);
  calcBgPbLog(counts, bg);
  calcMkvXsq(counts, bg);
  printBg(out, bg);
  close(in);
  bool ok = closeChecked(out);
  if (out != stdout) ok = closeChecked(stdout) && ok;
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  return 0;
}
