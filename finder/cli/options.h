// Tolvex's command line: the settings record filled from it, the files it
// opens, and the usage text.
#pragma once
#include <cstdio>

#include "settings.h"
#include "streams.h"

// Zeroes the record and the streams and stores the defaults of the option
// table; then, as minimap2 keeps setting apart from checking: reads the
// options in order, each row's setter acting on its value at once (files are
// opened, values checked and stored, so refusals come in command-line
// order); checks what spans options (optionchecks.h); keeps the streams the
// record holds and closes the replaced ones; derives what follows (width,
// scanCut, keepLetters). A refused value ends the run through errorExit. An
// empty command line prints the usage text; --help and --version print
// theirs and end with status 0. --seed N sets idum. Sets argv[0] to "Tolvex"
// for getopt's diagnostics.
Input *parseInput(Input *in, Streams *files, int argc, char **argv);

// Writes the usage text to standard error and ends through errorExit("").
[[noreturn]] void printUsage();
