#include "records.h"

#include <algorithm>
#include <cstring>

#include "encoding.h"
#include "fatal.h"
#include "memorylimit.h"
#include "linescan.h"

namespace {
// A line of a sequence file, trimmed.
struct Line {
  char *text;
  size_t len;
  bool tabOrDigit;  // the text holds a tab or a digit: no FASTA sequence line does
};
}  // namespace

// Takes the next non-empty line of buf[*at, size): the bytes up to the next
// '\n', or up to size. The line stops at its first NUL and its end is
// trimmed as mystrlen trims. *lines counts the lines taken, blank ones
// included, so it ends as the number of the line returned. Returns false
// when no line is left.
static inline bool nextLine(char *buf, size_t size, size_t *at, Line *line, uint64_t *lines) {
  while (*at < size) {
    char *p = buf + *at;
    size_t rest = size - *at;
    LineScan l;
    if (*p == '>') {
      // A header may hold anything: only its end and its NUL matter.
      char *nl = static_cast<char *>(memchr(p, '\n', rest));
      l.end = nl ? (size_t)(nl - p) : rest;
      char *nul = static_cast<char *>(memchr(p, '\0', l.end));
      l.textEnd = l.tabOrDigit = nul ? (size_t)(nul - p) : l.end;
    } else {
      l = scanLine(p, rest);
    }
    *at += l.end < rest ? l.end + 1 : l.end;
    ++*lines;
    size_t len = l.textEnd;
    while (len > 0 && isTrimByte((unsigned char)p[len - 1])) len--;
    if (len > 0) {
      // Digits are never trimmed: a tab or digit at or past the trimmed end
      // is a trailing tab, and none lies before it.
      *line = {p, len, l.tabOrDigit < len};
      return true;
    }
  }
  return false;
}

uint64_t splitRecords(char *buf, size_t size, bool keepLast, MappedArray<RecordText> *recs) {
  RecordText rec{};
  char *text = nullptr;  // where the record's text is gathered
  bool seenHeader = false;
  size_t at = 0;
  uint64_t lines = 0;
  Line line;
  auto keep = [&]() {
    reserveMore(recs, 1);
    recs->data[recs->size++] = rec;
  };
  while (nextLine(buf, size, &at, &line, &lines)) {
    if (line.text[0] == '>') {
      if (seenHeader) keep();
      seenHeader = true;
      rec = {line.text, line.len, nullptr, 0};
    } else if (line.tabOrDigit) {
      return lines;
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
  return 0;
}

bool fillBlock(FILE *f, MappedArray<char> *b, size_t most) {
  if (b->size >= most) return false;
  reserveMore(b, 1, most);
  size_t want = std::min(b->cap, most) - b->size;
  size_t got = fread(b->data + b->size, 1, want, f);
  b->size += got;
  return got < want;
}

// The file of each kind (kBackgroundFile 0, kInputFile 1, kControlFile 2)
// and its word in messages.
static const char *fileName(int kind, const Input *in) {
  const char *name = kind == kInputFile ? in->seqFileName
                     : kind == kControlFile ? in->controlFileName
                                            : in->bgSeqFileName;
  return name ? name : "";
}

static const char *kindWord(int kind, bool capital) {
  static const char *const words[2][3] = {{"background", "input", "control"},
                                          {"Background", "Input", "Control"}};
  return words[capital][kind];
}

// A byte-order mark would turn the first header into text before the first
// header, and the first record (the strongest) would be lost without a word.
void checkByteOrderMark(const char *start, size_t size, int kind, const Input *in) {
  if (size >= 3 && memcmp(start, "\xef\xbb\xbf", 3) == 0)
    errorExit("%s sequence file %s begins with a byte-order mark.", kindWord(kind, true),
              fileName(kind, in));
}

// A BED or GFF file given for FASTA would otherwise become sequences (or a
// background) of random bases.
void notSequence(int kind, uint64_t line, const Input *in) {
  errorExit("%s sequence file %s line %llu holds a tab or a digit: not a FASTA sequence.",
            kindWord(kind, true), fileName(kind, in), (unsigned long long)line);
}

void tooLarge(int kind, uint64_t held, const Input *in) {
  errorExit("%s sequence file %s is too large to be held in memory: %s of it were read, half of the "
            "memory this run may take, before its end.", kindWord(kind, true), fileName(kind, in),
            memoryText(held).c_str());
}

// A failed read (a directory, an I/O error) is not the end of the input.
void readFailed(int kind, const Input *in) {
  errorExit("Can't read %s sequence file %s.", kindWord(kind, false), fileName(kind, in));
}
