#include "wordcount.h"

#include <cstring>

#include "encoding.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr BaseTable kCode = makeBaseTable();

// The packed 3-bit codes of two bytes, indexed by the 16 bits that hold them.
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
const PairTable kPair;

void flush(WordCounter &k) {
  for (unsigned x = 0; x < 4096; x++) {
    uint64_t c = (uint64_t)k.quad[0][x] + k.quad[1][x] + k.quad[2][x] + k.quad[3][x];
    k.quad[0][x] = k.quad[1][x] = k.quad[2][x] = k.quad[3][x] = 0;
    if (!c) continue;
    unsigned b0 = x & 7, b1 = (x >> 3) & 7, b2 = (x >> 6) & 7, b3 = x >> 9;
    k.fwd[155 + 125 * b3 + 25 * b2 + 5 * b1 + b0] += (int64_t)c;
    k.fwd[30 + 25 * b2 + 5 * b1 + b0] += (int64_t)c;
    k.fwd[5 + 5 * b1 + b0] += (int64_t)c;
    k.fwd[b0] += (int64_t)c;
  }
  for (unsigned x = 0; x < 1024; x++) {
    uint64_t c = (uint64_t)k.quint[0][x] + k.quint[1][x] + k.quint[2][x] + k.quint[3][x];
    k.quint[0][x] = k.quint[1][x] = k.quint[2][x] = k.quint[3][x] = 0;
    if (!c) continue;
    unsigned b[5];  // b[0] oldest
    for (int j = 0; j < 5; j++) b[j] = ((x >> j) & 1) | (((x >> (5 + j)) & 1) << 1);
    for (int s = 0; s < 2; s++) {  // the 4-base words ending at the two positions
      const unsigned *w = b + s;
      k.fwd[155 + 125 * w[0] + 25 * w[1] + 5 * w[2] + w[3]] += (int64_t)c;
      k.fwd[30 + 25 * w[1] + 5 * w[2] + w[3]] += (int64_t)c;
      k.fwd[5 + 5 * w[2] + w[3]] += (int64_t)c;
      k.fwd[w[3]] += (int64_t)c;
    }
  }
  k.sinceFlush = 0;
}

void countAdded(WordCounter &k, size_t n) {
  k.sinceFlush += n;
  if (k.sinceFlush > (1u << 30)) flush(k);  // no 32-bit cell can overflow
}

// One position, with all its words.
void feedOne(WordCounter &k, unsigned c) {
  k.h = ((k.h << 3) | c) & 0xFFF;
  if (k.pos >= 3) {
    k.quad[0][k.h]++;
    countAdded(k, 1);
  } else {
    unsigned b0 = k.h & 7, b1 = (k.h >> 3) & 7, b2 = (k.h >> 6) & 7;
    k.fwd[b0]++;
    if (k.pos >= 1) k.fwd[5 + 5 * b1 + b0]++;
    if (k.pos >= 2) k.fwd[30 + 25 * b2 + 5 * b1 + b0]++;
  }
  k.pos++;
}

// 4-base words ending at p[0..n) (n a multiple of 4), four positions a step.
void countQuads4(WordCounter &k, const unsigned char *p, size_t n) {
  unsigned x = k.h;
  for (size_t i = 0; i < n; i += 4) {
    uint16_t a, b;
    memcpy(&a, p + i, 2);
    memcpy(&b, p + i + 2, 2);
    unsigned y = (x << 12) | ((unsigned)kPair.code[a] << 6) | kPair.code[b];
    k.quad[0][(y >> 9) & 0xFFF]++;
    k.quad[1][(y >> 6) & 0xFFF]++;
    k.quad[2][(y >> 3) & 0xFFF]++;
    x = y & 0xFFF;
    k.quad[3][x]++;
  }
  k.h = x;
  countAdded(k, n);
}

#if defined(__SSE2__)
// Bit planes of 64 bytes: bit j of *lo / *hi is the low / high bit of the code
// of p[j]. Returns false unless all 64 are A, C, G or T in either case.
bool planes64(const unsigned char *p, uint64_t *lo, uint64_t *hi) {
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8('a'), c = _mm_set1_epi8('c');
  const __m128i g = _mm_set1_epi8('g'), t = _mm_set1_epi8('t');
  uint64_t l = 0, u = 0, ok = 0;
  for (int q = 0; q < 4; q++) {
    __m128i v = _mm_or_si128(_mm_loadu_si128((const __m128i *)(p + 16 * q)), fold);
    __m128i mc = _mm_cmpeq_epi8(v, c), mg = _mm_cmpeq_epi8(v, g), mt = _mm_cmpeq_epi8(v, t);
    __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), mc), _mm_or_si128(mg, mt));
    l |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_or_si128(mc, mt)) << (16 * q);
    u |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_or_si128(mg, mt)) << (16 * q);
    ok |= (uint64_t)(unsigned)_mm_movemask_epi8(any) << (16 * q);
  }
  *lo = l;
  *hi = u;
  return ok == ~0ULL;
}

// The 5-base word whose oldest base is bit `shift` of the planes: low code
// bits in index bits 0..4, high code bits in 5..9, oldest base first.
inline unsigned quintAt(uint64_t lo, uint64_t hi, int shift) {
  return ((unsigned)(lo >> shift) & 31) | (((unsigned)(hi >> shift) & 31) << 5);
}

// 4-base words ending at the 64 positions of a block of A, C, G, T whose
// three preceding codes (in k.h) are bases too: one 5-base word for every two
// positions.
void countQuints64(WordCounter &k, uint64_t lo, uint64_t hi) {
  // The three codes before the block become bits 1..3 of a prefix, so that
  // position p of the block is bit p + 4 of the extended planes.
  uint64_t pl = 0, ph = 0;
  for (int j = 0; j < 3; j++) {
    unsigned c = (k.h >> (3 * j)) & 7;
    pl |= (uint64_t)(c & 1) << (3 - j);
    ph |= (uint64_t)(c >> 1) << (3 - j);
  }
  uint64_t el = (lo << 4) | pl, eh = (hi << 4) | ph;
  uint32_t *q0 = k.quint[0], *q1 = k.quint[1], *q2 = k.quint[2], *q3 = k.quint[3];
  q0[quintAt(el, eh, 1)]++;  // ends at position 1
  q1[quintAt(el, eh, 3)]++;  // ends at position 3
  for (int j = 5; j < 64; j += 8) {  // ends at j, j + 2, j + 4, j + 6
    q2[quintAt(lo, hi, j - 4)]++;
    q3[quintAt(lo, hi, j - 2)]++;
    if (j + 4 < 64) {
      q0[quintAt(lo, hi, j)]++;
      q1[quintAt(lo, hi, j + 2)]++;
    }
  }
  unsigned x = k.h;
  for (int p = 60; p < 64; p++) x = ((x << 3) | (unsigned)((lo >> p) & 1) | (unsigned)(((hi >> p) & 1) << 1)) & 0xFFF;
  k.h = x;
  countAdded(k, 64);
}
#endif

// Counts from the fourth position of the line on. With a run log (the
// four-letter reading) the bytes are logged too, in order; a block of 64
// bases after three bases holds no run and only moves the log's context on.
void feedRun(WordCounter &k, const unsigned char *p, size_t n, RunLog *g) {
  size_t i = 0, noted = 0;
  while (i < n && k.pos < 3) feedOne(k, kCode.code[p[i++]]);
  if (i == n) {
    if (g) noteLetters(*g, p, n);
    return;
  }
  for (; i + 64 <= n; i += 64) {
#if defined(__SSE2__)
    uint64_t lo, hi;
    if ((k.h & 0x124) == 0 && planes64(p + i, &lo, &hi)) {
      countQuints64(k, lo, hi);
      if (g) {
        if (noted < i) noteLetters(*g, p + noted, i - noted);
        // The counter's last three codes (3 bits each) are the log's.
        g->last = k.h & 0x1FF;
        g->pos = 3;
        noted = i + 64;
      }
      continue;
    }
#endif
    countQuads4(k, p + i, 64);
  }
  size_t rest = (n - i) & ~(size_t)3;
  countQuads4(k, p + i, rest);
  for (i += rest; i < n; i++) feedOne(k, kCode.code[p[i]]);
  k.pos = 3;  // only "three or more" matters from here on
  if (g) noteLetters(*g, p + noted, n - noted);
}

// The reverse complement of a word of len five-letter codes, packed radix 5
// with the last base least significant.
int reverseWord(int w, int len) {
  int r = 0;
  for (int i = 0; i < len; i++, w /= 5) {
    int c = w % 5;
    r = r * 5 + (c == 4 ? 4 : 3 - c);
  }
  return r;
}

}  // namespace

void startLine(WordCounter &k) {
  k.pos = 0;
  k.h = 0;
  k.held = 0;
  k.decided = k.skip = false;
  if (k.fourLetter) startRunLine(k.runs);
}

void countPiece(WordCounter &k, const unsigned char *p, size_t n, bool lineEnds) {
  size_t keep = n;
  while (keep > 0 && isTrimByte(p[keep - 1])) keep--;
  if (keep == 0) {
    k.held = lineEnds ? 0 : k.held + (int64_t)n;
    return;
  }
  if (k.fourLetter) {
    if (!k.decided) {  // held bytes, if any, are the line's first
      k.decided = true;
      k.skip = k.held > 0 || kCode.code[p[0]] == 4;
    }
    if (k.skip) {
      k.held = 0;
      return;
    }
    noteOthers(k.runs, (uint64_t)k.held);
  }
  // Held bytes were not the end of the line after all; all of them code 4.
  for (; k.held > 0; k.held--) feedOne(k, 4);
  feedRun(k, p, keep, k.fourLetter ? &k.runs : nullptr);
  k.held = lineEnds ? 0 : (int64_t)(n - keep);
}

void countRecord(WordCounter &k, const unsigned char *p, size_t n) {
  startLine(k);
  countPiece(k, p, n, true);
}

void finishCounts(WordCounter &k, int64_t *counts5) {
  flush(k);
  for (int len = 1; len <= 4; len++) {
    int start = kFiveBlockStart[len - 1], cells = 1;
    for (int i = 0; i < len; i++) cells *= 5;
    for (int w = 0; w < cells; w++)
      counts5[start + w] = k.fwd[start + w] + k.fwd[start + reverseWord(w, len)];
  }
}

void drawRuns(WordCounter &k, DrawState &d, bool textEnded) {
  std::vector<OtherRun> &v = k.runs.runs;
  size_t done = v.size();
  if (!textEnded && k.runs.open) done--;
  countDrawn(v.data(), done, d, k.fwd);
  v.erase(v.begin(), v.begin() + (ptrdiff_t)done);
  if (textEnded) k.runs.open = false;
}

void dropOtherWords(int64_t *counts5) {
  for (int len = 1; len <= 4; len++) {
    int start = kFiveBlockStart[len - 1], cells = 1;
    for (int i = 0; i < len; i++) cells *= 5;
    for (int w = 0; w < cells; w++) {
      bool other = false;
      for (int i = 0, x = w; i < len; i++, x /= 5) other = other || x % 5 == 4;
      if (other) counts5[start + w] = 0;
    }
  }
}
