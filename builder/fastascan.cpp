#include "fastascan.h"

#include <cstdio>
#include <cstring>

#include "encoding.h"
#include "fatal.h"
#include "progress.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static const size_t kStaged = (size_t)1 << 14;

// A scan whose state is known draws its log once it holds this many runs.
static const size_t kDrawEvery = (size_t)1 << 16;

void startScan(FastaScan &s, FastaForm form, bool echo, bool fourLetter) {
  s.form = form;
  s.fourLetter = fourLetter;
  s.echo = echo;
  s.state = FastaScan::kLineStart;
  s.pending = s.inRecord = s.failed = false;
  s.bytes = 0;
  s.echoMessage = nullptr;
  s.echoHint = nullptr;
  s.afterSequence = false;
  s.k = WordCounter();
  s.k.fourLetter = fourLetter;
  if (form == FastaForm::kOrdinary) s.staged.resize(kStaged);
  s.stagedBytes = 0;
}

// The staged lines go on the record's line, which goes on after them.
static void countStaged(FastaScan &s) {
  if (s.stagedBytes == 0) return;
  countPiece(s.k, s.staged.data(), s.stagedBytes, false);
  s.stagedBytes = 0;
}

// One whole line of a record (n bytes of text), counted as countPiece with
// its line end would count it.
static void stageLine(FastaScan &s, const unsigned char *p, size_t n) {
  while (n > 0 && isTrimByte(p[n - 1])) n--;
  if (s.stagedBytes + n > kStaged) {
    countStaged(s);
    if (n > kStaged) {
      countPiece(s.k, p, n, false);
      return;
    }
  }
  memcpy(s.staged.data() + s.stagedBytes, p, n);
  s.stagedBytes += n;
}

// Ordinary FASTA, at a line start inside a record, in text without a NUL:
// stages the record's whole lines from p on, each without its line end and
// trailing control bytes (as stageLine would), 64 bytes a step. Returns where
// they stop, at a line start: a header, the last line of the text (not ended
// yet), or a line too long for the staging buffer, all left to the reading
// line by line.
static const unsigned char *stageWholeLines(FastaScan &s, const unsigned char *p, const unsigned char *end) {
  const void *lastNl = memrchr(p, '\n', (size_t)(end - p));
  if (!lastNl) return p;
  const unsigned char *limit = (const unsigned char *)lastNl + 1;
  unsigned char *base = s.staged.data(), *cap = base + s.staged.size();
  unsigned char *out = base + s.stagedBytes, *lineOut = out;
  const unsigned char *q = p, *line = p;
  while (q < limit) {
    if (cap - out < 64) {
      if (lineOut == base) break;  // the line alone fills the buffer
      countPiece(s.k, base, (size_t)(lineOut - base), false);
      memmove(base, lineOut, (size_t)(out - lineOut));
      out -= lineOut - base;
      lineOut = base;
    }
#if defined(__SSE2__)
    if (limit - q >= 64) {
      uint64_t mask = 0;
      for (int j = 0; j < 4; j++) {
        __m128i v = _mm_loadu_si128((const __m128i *)(q + 16 * j));
        __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
        mask |= (uint64_t)(unsigned)_mm_movemask_epi8(control) << (16 * j);
        _mm_storeu_si128((__m128i *)(out + 16 * j), v);
      }
      if (mask == 0) {
        q += 64;
        out += 64;
        continue;
      }
      unsigned i = (unsigned)__builtin_ctzll(mask);
      q += i;
      out += i;
    }
#endif
    unsigned char c = *q++;
    if (c != '\n') {  // a control byte stays unless its line ends with it
      *out++ = c;
      continue;
    }
    while (out > lineOut && isTrimByte(out[-1])) out--;
    lineOut = out;
    line = q;
    if (q < limit && *q == '>') break;
  }
  s.stagedBytes = (size_t)(lineOut - base);
  return line;
}

// A format error at the line starting at p: echoed from there in echo mode,
// else the end of the scan.
static bool formatError(FastaScan &s, const char *message) {
  if (!s.echo) {
    s.failed = true;
    return false;
  }
  if (s.progress) endProgress(*s.progress);
  s.state = FastaScan::kEcho;
  s.echoMessage = message;
  return true;
}

// The end of an echoed format error: the hint on a line of its own on
// standard error (after the echo, which ended its line or not), then the
// message through errorExit.
[[noreturn]] static void failEcho(const FastaScan &s, bool lineEnded) {
  if (s.echoHint) fprintf(stderr, "%s%s\n", lineEnded ? "" : "\n", s.echoHint);
  errorExit("%s", s.echoMessage);
}

// The state of a line by its first byte c.
static bool classifyLine(FastaScan &s, unsigned char c) {
  if (c == '>') {
    if (s.form == FastaForm::kOrdinary) {
      s.inRecord = true;
      countStaged(s);
      startLine(s.k);  // the record's lines are counted as one
      s.state = FastaScan::kIgnore;
    } else if (s.pending) {
      return formatError(s, s.fourLetter ? "Input not in FASTA format." : "Input not in FASTA format 1.");
    } else {
      s.pending = true;
      s.afterSequence = false;
      s.state = FastaScan::kIgnore;
    }
  } else if (s.form == FastaForm::kOrdinary && s.inRecord) {
    s.state = FastaScan::kSequence;
  } else if (c != 0 && strchr(s.fourLetter ? "ACGTacgt" : "ACGNTacgnt", c)) {
    if (s.form == FastaForm::kOrdinary || !s.pending) {
      // A sequence line right after one: ordinary FASTA, which has its
      // own reading.
      if (s.afterSequence) s.echoHint = "A sequence spans several lines: Vardel --fasta reads ordinary FASTA.";
      return formatError(s, s.fourLetter ? "Input not in FASTA format." : "Input not in FASTA format 2.");
    }
    s.pending = false;
    s.afterSequence = true;
    s.state = FastaScan::kSequence;
    startLine(s.k);
  } else {
    s.state = FastaScan::kIgnore;
  }
  return true;
}

bool scanText(FastaScan &s, const unsigned char *p, size_t n) {
  if (s.failed) return false;
  s.bytes += n;
  const unsigned char *end = p + n;
  // Lines are searched for a NUL only when the text has one.
  bool anyNul = memchr(p, 0, n) != nullptr;
  while (p < end) {
    if (s.state == FastaScan::kLineStart && s.inRecord && !anyNul && *p != '>') {
      p = stageWholeLines(s, p, end);
      if (p == end) break;
    }
    const unsigned char *nl = (const unsigned char *)memchr(p, '\n', (size_t)(end - p));
    const unsigned char *lineEnd = nl ? nl : end;
    if (s.state == FastaScan::kLineStart && !classifyLine(s, *p)) return false;
    // A NUL byte ends the text of its line.
    const unsigned char *nul = anyNul ? (const unsigned char *)memchr(p, 0, (size_t)(lineEnd - p)) : nullptr;
    const unsigned char *textEnd = nul ? nul : lineEnd;
    if (s.state == FastaScan::kSequence) {
      // Trailing control bytes of every line are dropped; in ordinary FASTA
      // the record's next line then goes on where this one ended. Held
      // bytes (a line's part before this one ended in control bytes) are
      // countPiece's to settle.
      bool ends = nul || nl;
      if (s.form == FastaForm::kOrdinary && ends && s.k.held == 0) {
        stageLine(s, p, (size_t)(textEnd - p));
      } else {
        countStaged(s);
        countPiece(s.k, p, (size_t)(textEnd - p), ends);
      }
      if (nul) s.state = FastaScan::kIgnore;
    } else if (s.state == FastaScan::kEcho) {
      fwrite(p, 1, (size_t)(textEnd - p), stderr);
      if (nul) s.state = FastaScan::kEchoDone;
      else if (nl) { fputc('\n', stderr); s.state = FastaScan::kEchoDone; }
    }
    if (s.state == FastaScan::kEchoDone) failEcho(s, !nul);
    if (!nl) break;
    p = nl + 1;
    s.state = FastaScan::kLineStart;
  }
  countStaged(s);
  if (s.fourLetter) {
    if (s.draw) {
      if (s.k.runs.runs.size() > kDrawEvery) drawRuns(s.k, *s.draw, false);
    } else if (s.k.runs.runs.size() > s.maxRuns) {
      s.failed = true;
      return false;
    }
  }
  return true;
}

void endScan(FastaScan &s) {
  if (s.state == FastaScan::kEcho) failEcho(s, false);
}

void mergeScan(ScanMerge &m, FastaScan &s) {
  if (s.bytes == 0) return;
  // Only a restricted stretch after the first starts with a header that a
  // pending one contradicts; an ordinary one never leaves a header pending.
  if (s.failed || m.pending) m.failed = true;
  m.pending = s.pending;
  if (m.failed) return;
  int64_t c[780];
  if (s.fourLetter) drawRuns(s.k, m.draw, true);
  finishCounts(s.k, c);
  for (int i = 0; i < 780; i++) m.counts5[i] += c[i];
}
