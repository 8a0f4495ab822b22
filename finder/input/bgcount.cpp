#include "bgcount.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "encoding.h"
#include "linescan.h"
#include "records.h"
#include "strands.h"

namespace {

// Bytes read at a time, and codes counted at a time: memory stays this
// whatever the length of a line.
constexpr size_t kBlock = 1 << 17;

// The words of a background file, counted as its lines stream past.
struct BackgroundCount {
  ForwardWords words{};
  int64_t before = 0;  // bases of the record so far, up to 3
  unsigned last = 0;
  // Control characters at the end of the line's text so far: trimmed if the
  // line ends there, letters (drawn bases) if more text follows; whether a
  // tab is among them.
  size_t held = 0;
  bool heldTab = false;
  uint8_t codes[kBlock];
};

// Counts codes[0..n) as the record's next bases, drawing the bases of code 4.
void countCodes(BackgroundCount *bc, size_t n, bool others) {
  if (others) drawOthers(bc->codes, (int64_t)n);
  countForward(bc->codes, (int64_t)n, bc->before, &bc->last, &bc->words);
  bc->before = std::min<int64_t>(bc->before + (int64_t)n, 3);
}

void countText(BackgroundCount *bc, const char *text, size_t len) {
  for (size_t n; len > 0; text += n, len -= n) {
    n = std::min(len, kBlock);
    countCodes(bc, n, !encodeForward(text, bc->codes, (int64_t)n));
  }
}

// The held control characters were inside the line: each a drawn base.
void countHeld(BackgroundCount *bc) {
  for (size_t n; bc->held > 0; bc->held -= n) {
    n = std::min(bc->held, kBlock);
    memset(bc->codes, 4, n);
    countCodes(bc, n, true);
  }
}

// The next piece of a line's text (up to its NUL), its first tab or digit
// at tabOrDigit (len if none); lineEnds: the text ends with it, so its
// trailing control characters are trimmed. Returns false when the line
// turns out to hold a tab or a digit.
bool countLinePiece(BackgroundCount *bc, const char *text, size_t len, size_t tabOrDigit, bool lineEnds) {
  size_t keep = len;
  while (keep > 0 && isTrimByte((unsigned char)text[keep - 1])) keep--;
  if (keep > 0) {
    if (bc->heldTab || tabOrDigit < keep) return false;
    countHeld(bc);
    countText(bc, text, keep);
    bc->heldTab = false;
  }
  if (lineEnds) {
    bc->held = 0;
    bc->heldTab = false;
  } else {
    // Digits are never trimmed: one past keep is a tab among the held bytes.
    bc->held += len - keep;
    bc->heldTab = bc->heldTab || tabOrDigit < len;
  }
  return true;
}

}  // namespace

void countBackground(FILE *f, int64_t *counts, const Input *in) {
  // Owned so that a fatal error that returns (tests, fuzzing) frees them.
  std::unique_ptr<BackgroundCount> bc(new BackgroundCount());
  std::unique_ptr<char[]> buf(new char[kBlock]);
  // Text before a first header counts only when no header follows: it is
  // counted as it comes, and a header undoes its counts and its draws.
  const int32_t startIdum = idum;
  bool seenHeader = false;
  enum { kLineStart, kText, kSkip } state = kLineStart;  // kSkip: a header, or after a NUL
  uint64_t line = 1;
  for (bool first = true;; first = false) {
    size_t got = fread(buf.get(), 1, kBlock, f);
    if (first) checkByteOrderMark(buf.get(), got, kBackgroundFile, in);
    const char *p = buf.get(), *end = p + got;
    while (p < end) {
      size_t rest = (size_t)(end - p);
      LineScan l{rest, rest, rest};
      if (state == kLineStart) {
        state = kText;
        if (*p == '>') {
          if (!seenHeader) {
            bc->words = ForwardWords{};
            idum = startIdum;
            seenHeader = true;
          }
          bc->before = 0;
          state = kSkip;
        }
      }
      if (state == kText) {
        l = scanLine(p, rest);
        bool nul = l.textEnd < l.end;
        if (!countLinePiece(bc.get(), p, l.textEnd, l.tabOrDigit, nul || l.end < rest)) notSequence(kBackgroundFile, line, in);
        if (nul) state = kSkip;
      } else {
        const char *nl = static_cast<const char *>(memchr(p, '\n', rest));
        if (nl) l.end = (size_t)(nl - p);
      }
      if (l.end == rest) break;
      p += l.end + 1;
      line++;
      state = kLineStart;
    }
    if (got < kBlock) break;  // the end of the stream, or a failed read
  }
  if (ferror(f)) readFailed(kBackgroundFile, in);
  addBothStrands(bc->words, counts);
}
