// The text of a sequence file: read in large blocks, split into trimmed
// lines, and (for the input file) into records, as a line-by-line reading
// of the file would see them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mapping.h"
#include "settings.h"

// A record of the input file inside the reading buffer.
struct RecordText {
  const char *name;  // the header line, '>' included
  size_t nameLen;
  const char *text;  // its lines joined
  size_t len;
};

// Splits a whole input file as a line-by-line reading does: a header line
// starts a record, other lines join the text of the record (moved within buf
// towards the record's start), text before the first header is dropped. The
// record still open at the end is kept when keepLast (not after a failed
// read, which ends the file early). Appends the records to *recs. A line
// that is not a header and holds a tab or a digit ends the splitting: the
// records before its own are kept and its number is returned (0 without one).
uint64_t splitRecords(char *buf, size_t size, bool keepLast, MappedArray<RecordText> *recs);

// Reads into the free end of b, first doubling it when full, never holding
// more than `most` bytes. Returns whether the stream has ended (at its end
// or on a failed read); false, having read nothing, once b holds `most`.
bool fillBlock(FILE *f, MappedArray<char> *b, size_t most);

// The sequence files, for messages.
enum SeqFileKind { kBackgroundFile = 0, kInputFile = 1, kControlFile = 2 };

// A sequence file of the kind: a file whose first bytes start[0..size)
// begin with a UTF-8 byte-order mark ends the run through errorExit, naming
// it, and so does a failed read.
void checkByteOrderMark(const char *start, size_t size, int kind, const Input *in);
[[noreturn]] void readFailed(int kind, const Input *in);

// A file being read whole reached `held` bytes, the most a run may hold of
// it, before its end: "Input sequence file NAME is too large to be held in
// memory: ...".
[[noreturn]] void tooLarge(int kind, uint64_t held, const Input *in);
// Line `line` of the file holds a tab or a digit (isNonSequenceByte).
[[noreturn]] void notSequence(int kind, uint64_t line, const Input *in);
