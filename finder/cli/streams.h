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
  StagedOutput report;  // the -o file, put in place once the report is whole (f null without -o,
                        // or with -o -, when out is standard output)
  ExtraOutputs extras;  // --meme, --sites, --html, --logos, --summary, --sites-bed, --write-fasta,
                        // --scan-bed
  std::vector<MotifMatrix> known;       // every --known file's motifs, in order
  std::vector<MotifMatrix> scanMotifs;  // --scan's motifs
  std::vector<std::vector<MotifMatrix>> compareSets;  // every --compare file's motifs
  std::vector<std::string> compareNames;              // and its name, as given
  std::vector<MotifMatrix> enrich;      // every --enrich file's motifs, in order
};

// The one set of streams of the program.
extern Streams streams;

// Ends the report stream: an -o file is finished and put in place (a job's
// report too: it carries the job's end, message or report), standard output
// is flushed, standard error closed. False when it could not be written
// completely or put in place; the old file then stays as it was.
bool closeReport(Streams *st);
