// Vardel's --help and --version texts.
#include "help.h"

#include <cstdio>
#include <cstdlib>

#include "output.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

void printHelp() {
  writeAndExit(
      "Vardel " TOLVEX_VERSION ": builds the Markov background model that Tolvex -f reads.\n"
      "Usage: Vardel -i FILE [-o FILE] [--meme-bg FILE] [--regions FILE] [--fasta] [--threads N]\n"
      "              [--four-letter] [--seed N]\n"
      "\n"
      "  -i FILE          input sequences, restricted FASTA (one header line, then one\n"
      "                   line holding the whole sequence); plain, gzip or bgzip\n"
      "                   (required)\n"
      "  -o FILE          background model file (default standard output, after the\n"
      "                   base-count and chi-square lines)\n"
      "  --meme-bg FILE   also write the background in the MEME suite's format, orders\n"
      "                   0 to 3, from the same counts (default not written)\n"
      "  --regions FILE   count only these intervals of the -i genome (BED, plain or\n"
      "                   gzip; the genome plain or bgzip FASTA, indexed: a missing\n"
      "                   or stale index is built beside it), each interval as one\n"
      "                   sequence; overlapping intervals are counted as often as\n"
      "                   given (default the whole -i file)\n"
      "  --fasta          the input is ordinary FASTA: a record's sequence may span any\n"
      "                   number of lines, counted as if they were one line (default\n"
      "                   restricted FASTA)\n"
      "  --threads N      threads that read and count, 1 to 1024; the output is the\n"
      "                   same for every N (default the CPUs it may use)\n"
      "  --four-letter    the earlier builder, to reproduce models made by it: a\n"
      "                   sequence line starts with A, C, G or T (a line of N is\n"
      "                   ignored), other letters become random bases, both format\n"
      "                   errors say \"Input not in FASTA format.\", and no base-count\n"
      "                   or chi-square line is printed (default off)\n"
      "  --seed N         seed of the random bases of --four-letter, 1 to 2147483646;\n"
      "                   the model is then the same on every run, thread count and\n"
      "                   compression (default from the clock)\n"
      "  -h, --help       this text (also --help-all)\n"
      "  --version        the program name and version\n"
      "man Vardel has the details.\n");
}

void printVersion() { writeAndExit("Vardel " TOLVEX_VERSION "\n"); }
