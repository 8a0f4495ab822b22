// Vardel's command line: the options -i and -o, acted on in the order given.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "optiondef.h"
#include "outputplace.h"
#include "stagedoutput.h"

// What the command line opened. Nothing here ends the process: the caller
// prints the usage text or the failure and exits.
struct VardelArgs {
  bool usage = false;      // started without any argument
  bool help = false;       // --help: option reading stopped there
  bool version = false;    // --version: option reading stopped there
  std::string failure;     // why option reading stopped early; empty when it did not
  int in = -1;             // the last -i file, -1 without -i
  const char *inName = nullptr;
  const char *regions = nullptr;  // --regions BED: count only its intervals of the -i genome
  // The last -o file (f null without -o: the model goes to standard output),
  // written beside its file and put in place once complete, like --meme-bg;
  // an earlier one is dropped when replaced.
  StagedOutput model;
  std::vector<int> ins;    // every -i and --regions descriptor opened; all but the last -i stay unused
  // The last --meme-bg file (f null without it), written beside its file and
  // put in place once complete; an earlier one is dropped when replaced.
  StagedOutput memeBg;
  bool fasta = false;      // --fasta: ordinary FASTA, records of any number of lines
  int threads = 0;         // --threads N; 0: the CPUs this process may use
  bool fourLetter = false; // --four-letter: the earlier revision's reading and model
  int32_t seed = 0;        // the last --seed N; 0: from the clock
};

extern const char *const kOpenInputMessage;
extern const char *const kOpenOutputMessage;
extern const char *const kOpenMemeBgMessage;
extern const char *const kOpenRegionsMessage;

// Reads the options with getopt_long, from the option table (-i, -o and
// --meme-bg FILE, --regions FILE, --fasta, --threads N (1 to kMaxThreads,
// else kThreadsMessage), --four-letter, --seed N (kSeedLo to kSeedHi, else
// kSeedMessage), --help (also -h and --help-all), --version; diagnostics
// name the program Vardel, so argv[0] is replaced).
// Each -i opens its file for reading at once, each -o and --meme-bg makes
// its temporary at once (the file itself is not touched before the model is
// complete); a file that cannot be opened stops the reading with its
// message, then the file's name and the reason on a line of their own. An
// output that is the same regular file as one opened by -i, or an -o and a
// --meme-bg that are one file, stop the reading with a message naming it, so
// the input is never destroyed and no output overwrites the other. --help
// and --version stop the reading. Can be called more than once.
VardelArgs parseArgs(int argc, char **argv);

// Vardel's option table's descriptions, in --help's order (its rows, with
// their setters, are in options.cpp): getopt's tables and --help are made
// from it.
const std::vector<const OptionDef *> &vardelDefs();
