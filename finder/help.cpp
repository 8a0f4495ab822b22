// Tolvex's --help and --version texts.
#include <cstdio>
#include <cstdlib>

#include "options.h"
#include "run.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

// The whole text is one string literal: the compiler joins the adjacent pieces, so TOLVEX_VERSION
// has to be defined as a quoted string, and a bare number would not compile. Ranges and defaults
// are typed into the text, not looked up when it is printed, so a change to an option's limits has
// to be made here as well. Descriptions start after 15 characters, and continuation lines are
// indented by the same 15; "--sites FILE" with its two leading spaces takes 14 of them, which
// leaves one space.
void printHelp() {
  endWithText(
      "Tolvex " TOLVEX_VERSION ": finds over-represented DNA motifs in ranked sequences.\n"
      "Usage: Tolvex -i FILE [options]\n"
      "\n"
      "  -i FILE      input sequences, FASTA, strongest first; plain or gzip (required)\n"
      "  -w N         motif width, 4 to 25 (default 10)\n"
      "  -t N         top sequences whose windows are seeds, 1 to 100 (default 5)\n"
      "  -c N         top sequences used to confirm candidates (default all)\n"
      "  -e X         expected bases per motif site in the top sequences, 100 to 6000\n"
      "               (default not given)\n"
      "  -f FILE      background model file written by Vardel, used at order 3\n"
      "               (default: from -b, else from the input sequences)\n"
      "  -b FILE      background sequences, FASTA; plain or gzip (default the input)\n"
      "  -s N         candidate motifs kept, scanned and refined, 1 to 100 (default 30)\n"
      "  -r N         motifs in the report, 1 to 30 (default 5)\n"
      "  -n N         refinement iterations, 1 to 100, accepted; five passes are always\n"
      "               made (default 10)\n"
      "  -o FILE      report file (default standard error)\n"
      "  -g 0|1       1: no progress messages on standard output (default 0)\n"
      "  -l 0|1       0: job mode, for runs started by another program (default 1)\n"
      "  -y ID        job mode: job identifier, a number 0 to 49 of at most 3\n"
      "               characters (default empty)\n"
      "  --seed N     seed of the random source that replaces letters other than\n"
      "               A, C, G, T, 1 to 2147483646 (default: from the clock)\n"
      "  --meme FILE  the reported motifs as a MEME motif file (default none)\n"
      "  --sites FILE the reported sites as a tab-separated table (default none)\n"
      "  --html FILE  a self-contained HTML report with sequence logos (default none)\n"
      "  --logos DIR  one SVG logo per motif and strand, logoN.svg and logoN_rc.svg\n"
      "               (default none)\n"
      "  --threads N  worker threads, 1 to 1024; the report is the same for every N\n"
      "               (default: the CPUs this process may use)\n"
      "  --help       this text\n"
      "  --version    the program name and version\n");
}

// Takes its version from the same macro as the help text, so the two can't disagree. The
// declaration promises no return, and this body has nothing after endWithText, so that call must
// itself end the run; coming back from it would be undefined behaviour.
void printVersion() { endWithText("Tolvex " TOLVEX_VERSION "\n"); }
