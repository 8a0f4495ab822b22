// Tolvex's command line: the settings record filled from it, the files it
// opens, and the usage text.
#pragma once
#include <cstdio>

#include "extras.h"
#include "readinput.h"
#include "settings.h"

// The streams the command line opens, handed to the stages that read or
// write them.
struct Streams {
  InputFiles in;        // -i, -b, -f
  FILE *out;            // report stream (-o), standard error by default
  ExtraOutputs extras;  // --meme, --sites, --html, --logos
};

// The one set of streams of the program.
extern Streams streams;

// Zeroes the record and the streams, stores the defaults of the option table
// and takes the options in order, acting on each at once (files are opened,
// values checked and stored). A refused value ends the run through
// errorExit. An empty command line prints the usage text; --help and
// --version print theirs and end with status 0. --seed N sets idum. Sets
// argv[0] to "Tolvex" for getopt's diagnostics.
Input *parseInput(Input *in, Streams *files, int argc, char **argv);

// Writes the usage text to standard error and ends through errorExit("").
[[noreturn]] void printUsage();

// --help: every option with its default on standard output, exit 0.
[[noreturn]] void printHelp();

// --version: "Tolvex VERSION" on standard output, exit 0.
[[noreturn]] void printVersion();
