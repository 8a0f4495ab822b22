// Scan mode reads its input once for the base counts (when they are the
// background) and once for each batch of motifs, each a stream of its own.
#pragma once

#include "readinput.h"
#include "settings.h"

// The input opened again from its start: the file by its name, the --peaks
// windows (made in memory, files.seqText) as a file in memory.
int openScanInput(const Input *in, const InputFiles &files);

// Standard input read once into an unnamed file, for a scan that reads its
// input once per batch of motifs.
int spoolStandardInput();
