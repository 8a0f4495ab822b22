// The background model file: the 340 cells of a Markov table of
// log-probabilities, four to a line ("%lf " each), 85 lines.
#pragma once
#include <cstdio>

// Writes the whole table in the model layout. Does not close the stream.
void printBg(FILE *out, const double *bg);

// Reads the next four numbers into cells[0..3]. Fewer than four ends the run
// through errorExit with the format message.
void readBgFreqLine(FILE *in, double *cells);

// Reads all 340 cells (85 rows in table order), then closes the stream.
void readBgFreq(FILE *in, double *bglog);

extern const char *const kBgFormatMessage;
