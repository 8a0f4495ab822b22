// The records of every reading of the input file, one mapping a reading,
// kept until freeSeqs. One mapping instead of an allocation per record; on
// 2 MB pages where the system has them, so that the first touches of the
// records' memory (on one thread a tenth of a run on many short records)
// are 512 times fewer.
#pragma once
#include <cstddef>

#include "seq.h"

// Under AddressSanitizer a gap of this many bytes follows each record's
// block, poisoned as the ends of a block of its own would be, so that
// reading past a record is still caught.
extern const size_t kRecordGuardBytes;

// A zeroed mapping of at least `bytes` (null for 0), aligned to 2 MB. Out of
// memory ends the run through errorExit.
char *mapRecords(size_t bytes);

// Marks bytes [from, to) of a mapping as off limits (sanitizer builds only).
void poisonGap(char *from, char *to);

// Frees every record of a list, with the others read at the same time: the
// records of one reading share one mapping (the run itself never frees them;
// tests and fuzzers do).
void freeSeqs(Seq *head);
