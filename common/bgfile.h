// The background model file: the 340 cells of a Markov table of
// log-probabilities, four to a line ("%lf " each), 85 lines.
#pragma once
#include <cstdio>
#include <string>

// Writes the whole table in the model layout. Does not close the stream.
void printBg(FILE *out, const double *bg);

// Reads the next four numbers into cells[0..3]. Fewer than four ends the run
// through errorExit with the format message (bgFormatText of name).
void readBgFreqLine(FILE *in, double *cells, const char *name = nullptr);

// Reads all 340 cells (85 rows in table order), then closes the stream.
void readBgFreq(FILE *in, double *bglog, const char *name = nullptr);

extern const char *const kBgFormatMessage;

// The format message, and when the file's name is known, the line that says
// what -f takes: the model file that Vardel -o writes.
std::string bgFormatText(const char *name);
