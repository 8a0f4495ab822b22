// The streams the command line opens, handed to the stages that read or
// write them, and to the fatal-error path (the report stream).
#pragma once
#include <cstdio>

#include "extras.h"
#include "readinput.h"

struct Streams {
  InputFiles in;        // -i, -b, -f
  FILE *out;            // report stream (-o), standard error by default
  ExtraOutputs extras;  // --meme, --sites, --html, --logos
};

// The one set of streams of the program.
extern Streams streams;
