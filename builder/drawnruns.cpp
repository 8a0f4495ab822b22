#include "drawnruns.h"

#include <cstring>

#include "encoding.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The offset of the first byte of p[0..n) that is (wantBase) or is not a
// base, A, C, G or T in either case; n when there is none.
static size_t firstWhere(const unsigned char *p, size_t n, bool wantBase) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8('a'), c = _mm_set1_epi8('c');
  const __m128i g = _mm_set1_epi8('g'), t = _mm_set1_epi8('t');
  const unsigned flip = wantBase ? 0 : 0xFFFF;
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_or_si128(_mm_loadu_si128((const __m128i *)(p + i)), fold);
    __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, c)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, g), _mm_cmpeq_epi8(v, t)));
    unsigned hit = ((unsigned)_mm_movemask_epi8(any) ^ flip) & 0xFFFF;
    if (hit) return i + (size_t)__builtin_ctz(hit);
  }
#endif
  for (; i < n; i++)
    if ((kBaseCode.code[p[i]] != 4) == wantBase) return i;
  return n;
}

void startRunLine(RunLog &g) {
  g.open = false;
  g.last = 0;
  g.pos = 0;
}

static inline void push(RunLog &g, unsigned c) {
  g.last = ((g.last << 3) | c) & 0x1FF;
  if (g.pos < 3) g.pos++;
}

static inline void noteOne(RunLog &g, unsigned c) {
  if (c == 4) {
    if (g.open && g.runs.back().nAfter == 0) {
      g.runs.back().len++;
    } else {
      OtherRun r;
      r.len = 1;
      r.before = (uint16_t)g.last;
      r.nBefore = (uint8_t)g.pos;
      g.runs.push_back(r);
      g.open = true;
    }
    g.draws++;
  } else if (g.open) {
    OtherRun &r = g.runs.back();
    r.after[r.nAfter++] = (uint8_t)c;
    if (r.nAfter == 3) g.open = false;
  }
  push(g, c);
}

void noteLetters(RunLog &g, const unsigned char *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (!g.open) {
      // Bases only until the next other letter: of them only the last three
      // matter.
      size_t j = i + firstWhere(p + i, n - i, false);
      for (size_t t = j - i > 3 ? j - 3 : i; t < j; t++) push(g, kBaseCode.code[p[t]]);
      if (j - i > 3) g.pos = 3;
      i = j;
      if (i == n) break;
    } else if (g.runs.back().nAfter == 0 && kBaseCode.code[p[i]] == 4) {
      // Inside a run (a long one of N): it grows by the other letters up to
      // the next base.
      size_t j = i + firstWhere(p + i, n - i, true);
      g.runs.back().len += j - i;
      g.draws += j - i;
      for (size_t t = j - i > 3 ? j - 3 : i; t < j; t++) push(g, 4);
      if (j - i > 3) g.pos = 3;
      i = j;
      continue;
    }
    noteOne(g, kBaseCode.code[p[i++]]);
  }
}

void noteOthers(RunLog &g, uint64_t n) {
  for (; n > 0; n--) noteOne(g, 4);
}

// Adds the words that end at base c, lengths lo..hi, whose earlier bases are
// the latest of h (2 bits each, the latest lowest).
static inline void addWords(int64_t *fwd, unsigned h, unsigned c, int lo, int hi) {
  unsigned b1 = h & 3, b2 = (h >> 2) & 3, b3 = (h >> 4) & 3;
  if (lo <= 1 && hi >= 1) fwd[c]++;
  if (lo <= 2 && hi >= 2) fwd[5 + 5 * b1 + c]++;
  if (lo <= 3 && hi >= 3) fwd[30 + 25 * b2 + 5 * b1 + c]++;
  if (hi >= 4) fwd[155 + 125 * b3 + 25 * b2 + 5 * b1 + c]++;
}

void countDrawn(const OtherRun *runs, size_t n, DrawState &d, int64_t *fwd) {
  const size_t kChunk = 4096;
  uint8_t drawn[kChunk];
  // 4-base words ending at positions with three before them on the line,
  // 2 bits a base: the shorter words ending there are summed from them.
  uint64_t quad[256] = {};
  for (size_t k = 0; k < n; k++) {
    const OtherRun &r = runs[k];
    // The context: bases as read, and the latest draws for letters of
    // earlier runs (the only letters drawn since them).
    int others = 0;
    for (int j = 0; j < r.nBefore; j++) others += ((r.before >> (3 * j)) & 7) == 4;
    unsigned h = 0;
    int used = 0;
    for (int j = r.nBefore - 1; j >= 0; j--) {
      unsigned c = (r.before >> (3 * j)) & 7;
      if (c == 4) c = d.ring[3 - others + used++];
      h = (h << 2) | c;
    }
    int avail = r.nBefore;
    for (uint64_t left = r.len; left > 0;) {
      size_t m = left < kChunk ? (size_t)left : kChunk;
      drawBasesFrom(&d.state, drawn, m);
      size_t i = 0;
      for (; i < m && avail < 3; i++) {
        addWords(fwd, h, drawn[i], 1, avail + 1);
        h = ((h << 2) | drawn[i]) & 63;
        avail++;
      }
      for (; i < m; i++) {
        unsigned w = (h << 2) | drawn[i];
        quad[w & 255]++;
        h = w & 63;
      }
      for (size_t j = m > 3 ? m - 3 : 0; j < m; j++) {
        d.ring[0] = d.ring[1];
        d.ring[1] = d.ring[2];
        d.ring[2] = drawn[j];
      }
      left -= m;
    }
    // A word that ends at the j-th base after the run holds a drawn letter
    // when it reaches back j + 2 positions.
    for (int j = 0; j < r.nAfter; j++) {
      unsigned c = r.after[j];
      addWords(fwd, h, c, j + 2, avail + 1);
      h = ((h << 2) | c) & 63;
      if (avail < 3) avail++;
    }
  }
  for (unsigned x = 0; x < 256; x++) {
    int64_t c = (int64_t)quad[x];
    if (!c) continue;
    unsigned b0 = x & 3, b1 = (x >> 2) & 3, b2 = (x >> 4) & 3, b3 = x >> 6;
    fwd[155 + 125 * b3 + 25 * b2 + 5 * b1 + b0] += c;
    fwd[30 + 25 * b2 + 5 * b1 + b0] += c;
    fwd[5 + 5 * b1 + b0] += c;
    fwd[b0] += c;
  }
}
