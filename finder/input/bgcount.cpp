#include "bgcount.h"

#include <cstring>

#include "mapping.h"
#include "records.h"
#include "strands.h"

// Words of one record of a background file, counted piece by piece.
struct BackgroundCount {
  ForwardWords words{};
  int64_t before = 0;  // bases of the record so far, up to 3
  unsigned last = 0;
  MappedArray<uint8_t> codes;  // as many as the longest line
};

static void countPiece(BackgroundCount *bc, const char *text, size_t len) {
  reserveMore(&bc->codes, len);
  uint8_t *codes = bc->codes.data;
  if (!encodeForward(text, codes, (int64_t)len)) drawOthers(codes, (int64_t)len);
  countForward(codes, (int64_t)len, bc->before, &bc->last, &bc->words);
  bc->before = bc->before + (int64_t)len < 3 ? bc->before + (int64_t)len : 3;
}

void countBackground(FILE *f, int64_t *counts, const Input *in) {
  MappedArray<char> buf, early;  // early: text before the first header
  BackgroundCount bc;
  bool seenHeader = false, first = true, ended = false;
  size_t at = 0;
  while (!ended) {
    // The unfinished line moves to the front; a longer line doubles the block.
    if (at > 0) {
      memmove(buf.data, buf.data + at, buf.size - at);
      buf.size -= at;
      at = 0;
    }
    ended = fillBlock(f, &buf);
    if (first) checkByteOrderMark(buf, 0, in);
    first = false;
    Line line;
    while (nextLine(buf.data, buf.size, &at, ended, &line)) {
      if (line.text[0] == '>') {
        seenHeader = true;
        early.size = 0;
        bc.before = 0;
      } else if (seenHeader) {
        countPiece(&bc, line.text, line.len);
      } else {
        reserveMore(&early, line.len);
        memcpy(early.data + early.size, line.text, line.len);
        early.size += line.len;
      }
    }
  }
  if (ferror(f)) readFailed(0, in);
  // Text without any header is counted all the same.
  if (!seenHeader) countPiece(&bc, early.data, early.size);
  addBothStrands(bc.words, counts);
}
