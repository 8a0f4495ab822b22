#include "reader.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "encoding.h"
#include "fatal.h"

void countLine5(const char *text, int64_t n, int64_t *counts5) {
  std::vector<uint8_t> codes((size_t)n);
  seqatoi5(text, codes.data(), n, 1);
  countSeq5(codes.data(), n, counts5);
  seqatoi5(text, codes.data(), n, 0);
  countSeq5(codes.data(), n, counts5);
}

namespace {

// Code of a byte in 3 bits (A 0, C 1, G 2, T 3, other 4).
constexpr BaseTable kCode = makeBaseTable();

// Forward-strand word counter. Words ending at the first three positions of a
// line go straight into the table; every later position adds one count to its
// 4-base word, kept as a 12-bit index of four 3-bit codes. The shorter words
// of those positions, and the whole reverse strand, follow from the 4-base
// counts when the reading is done.
struct Counter {
  int64_t fwd[kFiveCells] = {};
  // Counts of 4-base words by packed index, one table per counting stream.
  uint32_t quad[4][4096] = {};
  uint64_t sinceFlush = 0;
  // Current line: positions fed, packed last codes, trailing trim bytes held back.
  int64_t pos = 0;
  unsigned h = 0;
  int64_t held = 0;

  void startLine() { pos = 0; h = 0; held = 0; }

  void feedSlow(unsigned c) {
    h = ((h << 3) | c) & 0xFFF;
    if (pos >= 3) {
      quad[0][h]++;
      if (++sinceFlush > (1u << 30)) flush();
    } else {
      unsigned b0 = h & 7, b1 = (h >> 3) & 7, b2 = (h >> 6) & 7;
      fwd[b0]++;
      if (pos >= 1) fwd[5 + 5 * b1 + b0]++;
      if (pos >= 2) fwd[30 + 25 * b2 + 5 * b1 + b0]++;
    }
    pos++;
  }

  void feedHeld() {
    for (; held > 0; held--) feedSlow(4);
  }

  // One piece of the current line, [p, p + n); lineEnds tells whether the line
  // ends right after it. Trailing trim bytes of the line are not counted.
  void piece(const unsigned char *p, size_t n, bool lineEnds) {
    size_t keep = n;
    while (keep > 0 && isTrimByte(p[keep - 1])) keep--;
    if (keep == 0) {
      held = lineEnds ? 0 : held + (int64_t)n;
      return;
    }
    feedHeld();
    feedRun(p, keep);
    held = lineEnds ? 0 : (int64_t)(n - keep);
  }

  void feedRun(const unsigned char *p, size_t n);

  void flush() {
    for (unsigned x = 0; x < 4096; x++) {
      uint64_t c = (uint64_t)quad[0][x] + quad[1][x] + quad[2][x] + quad[3][x];
      quad[0][x] = quad[1][x] = quad[2][x] = quad[3][x] = 0;
      if (!c) continue;
      unsigned b0 = x & 7, b1 = (x >> 3) & 7, b2 = (x >> 6) & 7, b3 = x >> 9;
      fwd[155 + 125 * b3 + 25 * b2 + 5 * b1 + b0] += (int64_t)c;
      fwd[30 + 25 * b2 + 5 * b1 + b0] += (int64_t)c;
      fwd[5 + 5 * b1 + b0] += (int64_t)c;
      fwd[b0] += (int64_t)c;
    }
    sinceFlush = 0;
  }
};

// Counts the 4-base words ending at p[0..n), whose three preceding codes are
// packed in x, into q. Returns the packed codes of the last three positions.
static unsigned countQuads(const unsigned char *p, size_t n, unsigned x, uint32_t *q) {
  for (size_t i = 0; i < n; i++) {
    x = ((x << 3) | kCode.code[p[i]]) & 0xFFF;
    q[x]++;
  }
  return x;
}

// The packed codes of two bytes, indexed by the 16 bits that hold them.
struct PairTable {
  uint8_t code[65536];
  PairTable() {
    for (int a = 0; a < 256; a++)
      for (int b = 0; b < 256; b++) {
        unsigned char two[2] = {(unsigned char)a, (unsigned char)b};
        uint16_t key;
        memcpy(&key, two, 2);
        code[key] = (uint8_t)((kCode.code[a] << 3) | kCode.code[b]);
      }
  }
};
static const PairTable kPair;

// The same four bases at a time: two table lookups give the four codes, and
// each of the four positions counts into its own table, so that repeated
// words (runs of N) do not wait on each other's increments.
static unsigned countQuads4(const unsigned char *p, size_t n, unsigned x, uint32_t (*q)[4096]) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint16_t a, b;
    memcpy(&a, p + i, 2);
    memcpy(&b, p + i + 2, 2);
    unsigned y = (x << 12) | ((unsigned)kPair.code[a] << 6) | kPair.code[b];
    q[0][(y >> 9) & 0xFFF]++;
    q[1][(y >> 6) & 0xFFF]++;
    q[2][(y >> 3) & 0xFFF]++;
    x = y & 0xFFF;
    q[3][x]++;
  }
  return countQuads(p + i, n - i, x, q[0]);
}

void Counter::feedRun(const unsigned char *p, size_t n) {
  size_t i = 0;
  while (i < n && pos < 3) feedSlow(kCode.code[p[i++]]);
  if (i == n) return;
  // From the fourth position on only the 4-base word is counted.
  h = countQuads4(p + i, n - i, h, quad);
  sinceFlush += n;
  if (sinceFlush > (1u << 30)) flush();
}

// Reverse complement of a five-letter word of length len packed radix 5,
// last base least significant.
int reverseWord(int w, int len) {
  int r = 0;
  for (int i = 0; i < len; i++) {
    int c = w % 5;
    w /= 5;
    r = r * 5 + (c == 4 ? 4 : 3 - c);
  }
  return r;
}

}  // namespace

void readSeqFile(int fd, const char *name, int64_t *counts5) {
  // Owned, so that an errorExit that returns to its caller (a test, a fuzz
  // harness) does not leak it.
  std::unique_ptr<Counter> k(new Counter());
  const size_t kBlock = 1 << 17;
  std::vector<unsigned char> buf(kBlock);
  enum { kLineStart, kIgnore, kSequence, kEcho, kEchoDone } state = kLineStart;
  const char *echoMessage = nullptr;
  bool pending = false;
  for (;;) {
    ssize_t got = read(fd, buf.data(), kBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      fprintf(stderr, "Could not read input file %s!\n", name);
      exit(1);
    }
    if (got == 0) break;
    const unsigned char *p = buf.data(), *end = p + got;
    while (p < end) {
      const unsigned char *nl = (const unsigned char *)memchr(p, '\n', (size_t)(end - p));
      const unsigned char *lineEnd = nl ? nl : end;
      if (state == kLineStart) {
        unsigned char c = *p;
        if (c == '>') {
          if (pending) {
            state = kEcho;
            echoMessage = "Input not in FASTA format 1.";
          } else {
            pending = true;
            state = kIgnore;
          }
        } else if (c != 0 && strchr("ACGNTacgnt", c)) {
          if (!pending) {
            state = kEcho;
            echoMessage = "Input not in FASTA format 2.";
          } else {
            pending = false;
            state = kSequence;
            k->startLine();
          }
        } else {
          state = kIgnore;
        }
      }
      // A NUL byte ends the text of its line.
      const unsigned char *nul = (const unsigned char *)memchr(p, 0, (size_t)(lineEnd - p));
      const unsigned char *textEnd = nul ? nul : lineEnd;
      if (state == kSequence) {
        k->piece(p, (size_t)(textEnd - p), nul || nl);
        if (nul) state = kIgnore;
      } else if (state == kEcho) {
        fwrite(p, 1, (size_t)(textEnd - p), stderr);
        if (nul) state = kEchoDone;
        else if (nl) { fputc('\n', stderr); state = kEchoDone; }
      }
      if (state == kEchoDone) errorExit("%s", echoMessage);
      if (!nl) break;
      p = nl + 1;
      state = kLineStart;
    }
  }
  if (state == kEcho) errorExit("%s", echoMessage);
  k->flush();
  for (int len = 1; len <= 4; len++) {
    int start = kFiveBlockStart[len - 1], cells = 1;
    for (int i = 0; i < len; i++) cells *= 5;
    for (int w = 0; w < cells; w++)
      counts5[start + w] = k->fwd[start + w] + k->fwd[start + reverseWord(w, len)];
  }
}

void printBaseCounts(const int64_t *c) {
  printf("A: %" PRId64 "; C: %" PRId64 "; G: %" PRId64 "; T: %" PRId64 "\n", c[0], c[1], c[2], c[3]);
}
