// Intervals of a BED or narrowPeak file (plain or gzip), read whole. Lines
// are split at tabs; `track`, `browser` and `#` lines and blank lines are
// skipped. A bad line ends the run through errorExit with the file's kind
// ("Peak file", "Region file"), its name and the line's number.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One line: the interval (0-based, half-open) and the numbers ranking and
// windows may use. A column that is missing or not a number is NaN (summit:
// hasSummit false); only the columns a run uses are checked.
struct BedInterval {
  std::string chrom;
  int64_t start, end;
  uint64_t line;    // counted from 1, skipped lines included
  int columns;      // fields on the line
  double score;     // column 5
  double signal;    // column 7 (narrowPeak signalValue)
  double pvalue;    // column 8
  double qvalue;    // column 9
  int64_t summit;   // column 10: offset from start, -1 when unknown
  bool hasSummit;   // column 10 holds a whole number
};

// A stretch of a chromosome, 0-based and half-open.
struct GenomeSpan {
  std::string chrom;
  int64_t start, end;
};

// Where the intervals came from, for messages.
struct BedSource {
  const char *kind;  // "Peak file" or "Region file"
  const char *name;
};

// Reads f to its end (not closed here). Every kept line needs at least
// three columns, whole-number start and end with start <= end; anything else
// ends the run ("too few columns", "start is not a whole number", ...). A
// failed read or corrupt gzip data ends it too.
std::vector<BedInterval> readBedFile(FILE *f, const BedSource &src);

// Ends the run naming the file and the interval's line: "KIND NAME line N:
// WHAT".
[[noreturn]] void badBedLine(const BedSource &src, uint64_t line, const std::string &what);
