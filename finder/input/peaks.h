// Tolvex's input from a peak file and a genome: the peaks ranked, a window
// cut from the genome around each, and the windows handed on as the FASTA
// text that reading an -i file of them would see.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bedfile.h"
#include "stagedoutput.h"

enum RankBy { kRankDefault, kRankSignal, kRankPvalue, kRankQvalue, kRankScore, kRankOrder };

struct PeakInput {
  FILE *file = nullptr;          // --peaks, open; null without it
  const char *name = nullptr;
  const char *genome = nullptr;  // --genome
  RankBy rankBy = kRankDefault;  // --rank-by
  int size = 100;                // --size: window bases; 0 takes each interval whole
  std::string fasta;             // the ranked windows as FASTA, read as the input file
  int64_t windows = 0;           // windows made
  // The search's motif width and whether it keeps the letters: the memory
  // its records of the windows will need is checked before they are cut
  // (width 0 for a scan, which holds no records).
  int recordWidth = 0;
  bool recordLetters = false;
  int64_t clipped = 0;           // of which cut at a chromosome end
};

// The --rank-by value of a name, or kRankDefault for an unknown one.
RankBy rankByName(const char *name);

// The peaks of the file in ranking order, highest first, ties in file order:
// by rankBy, or by default signalValue for narrowPeak (ten columns on the
// first line), the score for five or more columns, else file order. A line
// without the number the ranking needs ends the run naming it.
std::vector<BedInterval> rankPeaks(std::vector<BedInterval> v, RankBy rankBy, const BedSource &src);

// The window of one peak on a chromosome of chromLen bases: size bases
// centred on the summit (narrowPeak column 10 when not -1) or on the
// interval's middle, cut at the chromosome's ends (*clipped set then); size
// 0 takes the interval whole.
GenomeSpan peakWindow(const BedInterval &b, bool useSummit, int size, int64_t chromLen, bool *clipped);

// Reads and closes the peak file, opens the genome and builds p->fasta: one
// record ">chrom:start-end" a window, in ranking order, bases as stored
// (soft-masked runs stay lower case), lines of 60. Windows without a base are
// left out. Windows whose text and records would not fit in the machine's
// memory end the run with the need, before any is cut. spans gets each record's window, in order. A bad line, a genome
// that cannot be read and a file without a peak end the run through
// errorExit. Returns a stream that reads p->fasta.
FILE *loadPeaks(PeakInput *p, std::vector<GenomeSpan> *spans);
