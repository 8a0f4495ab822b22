// A background sequence file, only counted: read block by block, the words
// of both strands of every record added to the counts.
#pragma once
#include <cstdint>
#include <cstdio>

#include "settings.h"

// Text before a first header counts only when no header follows. A file that
// begins with a byte-order mark, or a failed read, ends the run through
// errorExit naming the file (in->bgSeqFileName).
void countBackground(FILE *f, int64_t *counts, const Input *in);
