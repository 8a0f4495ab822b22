#include "records.h"

#include <cstring>

#include "encoding.h"
#include "fatal.h"

bool nextLine(char *buf, size_t size, size_t *at, bool atEnd, Line *line) {
  while (*at < size) {
    char *p = buf + *at;
    size_t rest = size - *at;
    char *nl = static_cast<char *>(memchr(p, '\n', rest));
    if (!nl && !atEnd) return false;
    size_t len = nl ? (size_t)(nl - p) : rest;
    *at += nl ? len + 1 : len;
    if (char *nul = static_cast<char *>(memchr(p, '\0', len))) len = (size_t)(nul - p);
    while (len > 0 && isTrimByte((unsigned char)p[len - 1])) len--;
    if (len > 0) {
      *line = {p, len};
      return true;
    }
  }
  return false;
}

void splitRecords(char *buf, size_t size, bool keepLast, MappedArray<RecordText> *recs) {
  RecordText rec{};
  char *text = nullptr;  // where the record's text is gathered
  bool seenHeader = false;
  size_t at = 0;
  Line line;
  auto keep = [&]() {
    reserveMore(recs, 1);
    recs->data[recs->size++] = rec;
  };
  while (nextLine(buf, size, &at, true, &line)) {
    if (line.text[0] == '>') {
      if (seenHeader) keep();
      seenHeader = true;
      rec = {line.text, line.len, nullptr, 0};
    } else if (seenHeader) {
      // The gathered text ends before this line starts: moving the line down
      // overwrites only bytes already read.
      if (rec.len == 0)
        rec.text = text = line.text;
      else
        memmove(text + rec.len, line.text, line.len);
      rec.len += line.len;
    }
  }
  if (keepLast && rec.len > 0) keep();
}

bool fillBlock(FILE *f, MappedArray<char> *b) {
  reserveMore(b, 1);
  size_t want = b->cap - b->size;
  size_t got = fread(b->data + b->size, 1, want, f);
  b->size += got;
  return got < want;
}

static const char *fileName(int isInput, const Input *in) {
  const char *name = isInput ? in->seqFileName : in->bgSeqFileName;
  return name ? name : "";
}

// A byte-order mark would turn the first header into text before the first
// header, and the first record (the strongest) would be lost without a word.
void checkByteOrderMark(const char *start, size_t size, int isInput, const Input *in) {
  if (size >= 3 && memcmp(start, "\xef\xbb\xbf", 3) == 0)
    errorExit("%s sequence file %s begins with a byte-order mark.", isInput ? "Input" : "Background",
              fileName(isInput, in));
}

// A failed read (a directory, an I/O error) is not the end of the input.
void readFailed(int isInput, const Input *in) {
  errorExit("Can't read %s sequence file %s.", isInput ? "input" : "background",
            fileName(isInput, in));
}
