// Compare mode (--compare): the motifs of several motif files, each against
// every other file, as a table. What a study of many samples needs to say
// which samples hold the same motif, with the comparison --known uses.
#pragma once
#include "settings.h"
#include "streams.h"

// Writes the table to the report stream (standard output when that is
// standard error) and returns the exit status.
int runCompare(const Input *in, Streams *st);
