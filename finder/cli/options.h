// Tolvex's command line: the settings record filled from it, the files it
// opens, and the usage text.
#pragma once
#include <cstdio>

#include "settings.h"
#include "streams.h"

// Zeroes the record and the streams, stores the defaults of the option table
// and takes the options in order, acting on each at once (files are opened,
// values checked and stored). A refused value ends the run through
// errorExit. An empty command line prints the usage text; --help and
// --version print theirs and end with status 0. --seed N sets idum. Sets
// argv[0] to "Tolvex" for getopt's diagnostics.
Input *parseInput(Input *in, Streams *files, int argc, char **argv);

// Writes the usage text to standard error and ends through errorExit("").
[[noreturn]] void printUsage();
