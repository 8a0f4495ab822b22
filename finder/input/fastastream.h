// A FASTA file read in batches of a bounded number of bases, for going
// through a file of any size in constant memory. Lines are read as the
// search reads them (a line's text ends at a NUL, trimmed at its end of
// control characters, blank lines skipped, text before the first header
// dropped, and refused there when it holds a tab or a digit), but the
// letters are kept as they are: telling bases from other letters, and
// refusing a tab or a digit, is left to the consumer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "blocksource.h"
#include "settings.h"

// The bases of one sequence within a batch.
struct SeqPiece {
  int64_t seq;     // the sequence's number in the file, from 0
  int64_t offset;  // position in the sequence of its first base here, from 0
  size_t begin, end;  // its letters in FastaBatch::letters
  bool last;          // the sequence ends in this batch
};

struct FastaBatch {
  std::vector<char> letters;
  std::vector<SeqPiece> pieces;
  int64_t firstSeq = 0;            // the number of names[0]
  std::vector<std::string> names;  // header lines without '>', control characters as blanks
  // Where the letters of each sequence line begin in letters, and its line
  // number, for messages.
  std::vector<std::pair<size_t, uint64_t>> lines;
};

struct FastaStream {
  BlockSource src;
  int fd = -1;
  const Input *in = nullptr;  // names the file in messages
  std::vector<unsigned char> buf;
  size_t used = 0, have = 0;
  uint64_t line = 0;      // number of the line being read
  int state = 0;          // 0 at a line's start, 1 in a header, 2 in sequence, 3 in text before any header
  bool textEnded = false; // the line being read met a NUL, which ends its text
  bool atStart = true;    // nothing read yet
  int64_t seqs = 0;       // sequences begun
  std::string name;       // the open sequence's name
  int64_t nextOffset = 0; // its next base's position
  size_t carry = 0;       // letters an unfinished sequence carries into the next batch
  size_t batchLetters = 0;
  std::vector<char> tailLetters;  // what the next batch starts with
};

// Starts reading fd (plain or gzip). Each batch holds about batchLetters
// letters; the last `carry` letters of a sequence that goes on are given
// again at the start of the next batch (so that windows of up to carry + 1
// bases are whole in one batch).
void openFastaStream(FastaStream &s, int fd, const Input *in, size_t carry, size_t batchLetters);

// The next batch; false when the file is done. A failed read, a byte-order
// mark or a line with a tab or a digit ends the run through errorExit.
bool nextFastaBatch(FastaStream &s, FastaBatch *b);

// The line number of the letter at `at` of a batch.
uint64_t batchLine(const FastaBatch &b, size_t at);

// Header names are kept to this many bytes; the rest of a header is dropped.
constexpr size_t kMaxNameBytes = 65536;
