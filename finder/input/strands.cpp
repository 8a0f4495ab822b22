#include "strands.h"

#include <cstring>

#include "encoding.h"

// The four codes at p (each 0..3, one a byte) as a word cell, p[0] the
// oldest: one multiplication moves each byte's two bits to its place in the
// top byte, and no other product reaches it.
static inline unsigned fourWord(const uint8_t *p) {
  uint32_t bytes;
  memcpy(&bytes, p, 4);
  if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) bytes = __builtin_bswap32(bytes);
  return (uint32_t)(bytes * 0x40100401u) >> 24;
}

void countForward(const uint8_t *codes, int64_t n, int64_t before, unsigned *last, ForwardWords *w) {
  unsigned x = *last;
  int64_t i = 0;
  // The piece's first three bases end words that begin before the piece, or
  // are the record's first words of 1, 2 and 3 bases.
  for (; i < n && i < 3; i++) {
    x = (x << 2 | codes[i]) & 255;
    int64_t at = before + i;
    if (at >= 3)
      w->four[0][x]++;
    else
      w->start[kBlockStart[at] + (x & ((4u << 2 * at) - 1))]++;
  }
  for (; i + 1 < n; i += 2) {
    w->four[0][fourWord(codes + i - 3)]++;
    w->four[1][fourWord(codes + i - 2)]++;
  }
  if (i < n) w->four[0][fourWord(codes + i - 3)]++;
  *last = n > 3 ? fourWord(codes + n - 4) : x;
}

// The cell of the reverse complement of the word in cell c of block k.
static int reverseCell(int k, int c) {
  int word = c - kBlockStart[k], rc = 0;
  for (int b = 0; b <= k; b++, word >>= 2) rc = rc << 2 | (3 - (word & 3));
  return kBlockStart[k] + rc;
}

void addBothStrands(const ForwardWords &w, int64_t *counts) {
  int64_t f[kMarkovCells];
  for (int c = 0; c < 256; c++) f[kBlockStart[3] + c] = w.four[0][c] + w.four[1][c];
  for (int k = 2; k >= 0; k--) {
    int cells = 4 << 2 * k;
    for (int c = 0; c < cells; c++) {
      int64_t s = w.start[kBlockStart[k] + c];
      for (int b = 0; b < 4; b++) s += f[kBlockStart[k + 1] + b * cells + c];
      f[kBlockStart[k] + c] = s;
    }
  }
  for (int k = 0; k < 4; k++)
    for (int c = kBlockStart[k]; c < kBlockStart[k] + (4 << 2 * k); c++)
      counts[c] += f[c] + f[reverseCell(k, c)];
}

void addWords(ForwardWords *a, const ForwardWords &b) {
  for (int t = 0; t < 2; t++)
    for (int c = 0; c < 256; c++) a->four[t][c] += b.four[t][c];
  for (int c = 0; c < kBlockStart[3]; c++) a->start[c] += b.start[c];
}

// The loop built twice, so that the reading without --mask-lowercase keeps
// its loop as it was.
template <bool kMaskLower>
static bool encodeLetters(const char *text, uint8_t *codes, int64_t n) {
  // kBaseCode without a table, so that the compiler takes 16 bytes at a
  // time: bits 1 and 2 of A, C, G, T (either case) are 00, 01, 11, 10, and
  // bit 5 is set in lower case.
  uint8_t all = 0;
  for (int64_t i = 0; i < n; i++) {
    uint8_t c = (uint8_t)text[i], upper = c & 0xdf;
    uint8_t x = (c >> 1) & 3;
    uint8_t other = (upper ^ 'A') && (upper ^ 'C') && (upper ^ 'G') && (upper ^ 'T');
    if (kMaskLower) other |= (c >> 5) & 1;
    // Arithmetic rather than a choice: the form the compiler vectorizes.
    uint8_t code = (uint8_t)(other * 4 + (other ^ 1) * (x ^ (x >> 1)));
    codes[i] = code;
    all |= code;
  }
  return (all & 4) == 0;
}

bool encodeForward(const char *text, uint8_t *codes, int64_t n, bool maskLower) {
  return maskLower ? encodeLetters<true>(text, codes, n) : encodeLetters<false>(text, codes, n);
}

void drawOthers(uint8_t *codes, int64_t n) {
  uint8_t *end = codes + n;
  for (uint8_t *p = codes; (p = static_cast<uint8_t *>(memchr(p, 4, (size_t)(end - p)))); p++)
    *p = drawBase();
}

void reverseComplement(const uint8_t *fwd, uint8_t *rev, int64_t n) {
  // Eight codes at a time: a byte swap reverses them, xor 3 is 3 - c.
  int64_t j = 0;
  for (; j + 8 <= n; j += 8) {
    uint64_t eight;
    memcpy(&eight, fwd + n - 8 - j, 8);
    eight = __builtin_bswap64(eight) ^ 0x0303030303030303ULL;
    memcpy(rev + j, &eight, 8);
  }
  for (; j < n; j++) rev[j] = (uint8_t)(3 - fwd[n - 1 - j]);
}
