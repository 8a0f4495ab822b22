// The streams the command line opens, handed to the stages that read or
// write them, and to the fatal-error path (the report stream).
#pragma once
#include <cstdio>

#include "extras.h"
#include "peaks.h"
#include "readinput.h"

struct Streams {
  InputFiles in;        // -i, -b, -f
  PeakInput peaks;      // --peaks, --genome and their settings
  FILE *out;            // report stream (-o), standard error by default
  ExtraOutputs extras;  // --meme, --sites, --html, --logos, --sites-bed, --write-fasta
};

// The one set of streams of the program.
extern Streams streams;
