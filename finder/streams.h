// The streams the command line opens, handed to the stages that read or
// write them, and to the fatal-error path (the report stream).
#pragma once
#include <cstdio>

#include <vector>

#include "extras.h"
#include "peaks.h"
#include "motifmatrix.h"
#include "readinput.h"

struct Streams {
  InputFiles in;        // -i, -b, -f
  PeakInput peaks;      // --peaks, --genome and their settings
  FILE *out;            // report stream (-o), standard error by default
  ExtraOutputs extras;  // --meme, --sites, --html, --logos, --summary, --sites-bed, --write-fasta,
                        // --scan-bed
  std::vector<MotifMatrix> known;       // every --known file's motifs, in order
  std::vector<MotifMatrix> scanMotifs;  // --scan's motifs
  std::vector<MotifMatrix> enrich;      // every --enrich file's motifs, in order
};

// The one set of streams of the program.
extern Streams streams;
