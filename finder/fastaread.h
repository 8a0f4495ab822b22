// The FASTA reader's two paths. The input file is read whole into one
// buffer, split into records in one pass, and its records are built and
// counted on several threads; letters other than ACGT draw their bases in
// file order in between. A background file is only counted, block by block.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "input.h"

// The reader's large transient arrays are mapped directly, not taken from
// malloc: freeing a large malloc block raises malloc's threshold for mapping
// later ones, and the later stages would then keep more memory.
template <typename T>
struct MappedArray {
  static_assert(std::is_trivially_copyable<T>::value, "moved as bytes");
  T *data = nullptr;
  size_t size = 0, cap = 0;
  MappedArray() = default;
  MappedArray(const MappedArray &) = delete;
  MappedArray &operator=(const MappedArray &) = delete;
  ~MappedArray();
};

// Grows a mapping of *cap elements of elementBytes each to hold `needed`,
// doubling from 128 KiB (a grown mapping moves without a copy); ends the run
// through errorExit ("Out of memory.") when it cannot.
void growMapping(void **data, size_t *cap, size_t needed, size_t elementBytes);
void unmapBytes(void *data, size_t bytes);

template <typename T>
MappedArray<T>::~MappedArray() {
  unmapBytes(data, cap * sizeof(T));
}

// Makes room for `more` values past a->size.
template <typename T>
void reserveMore(MappedArray<T> *a, size_t more) {
  if (a->size + more <= a->cap) return;
  void *p = a->data;
  growMapping(&p, &a->cap, a->size + more, sizeof(T));
  a->data = static_cast<T *>(p);
}

// A line of a sequence file, trimmed.
struct Line {
  char *text;
  size_t len;
};

// Takes the next non-empty line of buf[*at, size): the bytes up to the next
// '\n', or up to size when the stream has ended there (atEnd). The line stops
// at its first NUL and its end is trimmed as mystrlen trims. Returns false
// when no whole line is left (*at then points at the unfinished one).
bool nextLine(char *buf, size_t size, size_t *at, bool atEnd, Line *line);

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
// read, which ends the file early). Appends the records to *recs.
void splitRecords(char *buf, size_t size, bool keepLast, MappedArray<RecordText> *recs);

// Limits of one record: a longer text is "Input sequence too long.", a
// larger block is treated as a failed allocation. Tests lower them.
struct RecordLimits {
  int64_t maxLen = INT_MAX;
  size_t maxBlock = SIZE_MAX;
};

// Makes a Seq for each of recs[0..n) on up to `threads` threads, each in a
// block of its own within one mapping for all of them, draws the bases of other
// letters in file order, adds the words of both strands to counts, appends
// the records in order at *tail (at *head when the list is empty) and adds
// them to in->seqNum. A record that fails ends the run through errorExit
// with the message of the first failing record in file order; none of the
// records is then kept.
void buildSeqs(const RecordText *recs, size_t n, Input *in, int threads, int64_t *counts,
               Seq **head, Seq **tail, const RecordLimits &limits = RecordLimits());

// The input path of readSeqFile: the stream read whole (a byte-order mark
// or a failed read ends the run through errorExit), its records built.
void readInputRecords(FILE *f, Seq **head, Seq **tail, int64_t *counts, Input *in, int threads);

// The background path of readSeqFile: the words of both strands of every
// record are added to counts; text before a first header counts only when
// no header follows. The same errors as the input path.
void countBackground(FILE *f, int64_t *counts, const Input *in);
