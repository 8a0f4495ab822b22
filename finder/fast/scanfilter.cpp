#include "scanfilter.h"

#include "kernels.h"

#include <cmath>
#include <immintrin.h>

// Sixteen entries a pair, four at a time: the first column's four logp plus
// one of the second column's. Each entry rounds up to a whole step (the
// ceiling), at least -128 (a higher bound still, and what -inf becomes).
__attribute__((target("avx2"))) void buildQuantTables(const Column *cells, int width,
                                                      double errorBound, QuantTables &qt) {
  qt.width = width;
  qt.pairs = (width + 1) / 2;
  qt.perStep = 64.0 / width;
  // One step is width / 64 >= 1/16 nats; the rounding errors are many
  // orders below it.
  qt.ok = errorBound < width / 64.0 / 4;
  const __m256d per = _mm256_set1_pd(qt.perStep), low = _mm256_set1_pd(-128.0),
                high = _mm256_set1_pd(127.0);
  __m256d bad = _mm256_setzero_pd();
  for (int j = 0; j < qt.pairs; j++) {
    int c0 = 2 * j;
    bool two = c0 + 1 < width;
    __m256d first = _mm256_setr_pd(cells[c0][0].logp, cells[c0][1].logp, cells[c0][2].logp,
                                   cells[c0][3].logp);
    __m128i rows[4];
    for (int b = 0; b < 4; b++) {
      __m256d x = _mm256_add_pd(first, _mm256_set1_pd(two ? cells[c0 + 1][b].logp : 0.0));
      x = _mm256_mul_pd(x, per);
      // Not a number, or a positive log: the tables cannot be used.
      bad = _mm256_or_pd(bad, _mm256_cmp_pd(x, high, _CMP_NLE_UQ));
      x = _mm256_max_pd(_mm256_ceil_pd(x), low);
      rows[b] = _mm256_cvttpd_epi32(x);
    }
    __m128i packed = _mm_packs_epi16(_mm_packs_epi32(rows[0], rows[1]), _mm_packs_epi32(rows[2], rows[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(qt.tab[j]), packed);
  }
  if (_mm256_movemask_pd(bad)) qt.ok = false;
}

__attribute__((target("avx2"))) uint32_t quantMayPass(const QuantTables &qt, const uint8_t *codes,
                                                     const int8_t *limit) {
  __m256i sum = _mm256_setzero_si256();
  for (int j = 0; j < qt.pairs; j++) {
    __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(codes + 2 * j));
    if (2 * j + 1 < qt.width) {
      // Codes are 0..3: shifted by two they stay inside their byte.
      __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(codes + 2 * j + 1));
      idx = _mm256_add_epi8(idx, _mm256_slli_epi16(c1, 2));
    }
    __m256i tab = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(qt.tab[j])));
    sum = _mm256_adds_epi8(sum, _mm256_shuffle_epi8(tab, idx));
  }
  __m256i lim = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(limit));
  return ~(uint32_t)_mm256_movemask_epi8(_mm256_cmpgt_epi8(lim, sum));
}

// With the margin of three steps, a rejected window's sum of pair values is
// at least four steps below bg + cut; the tables' rounding error (less than
// a quarter step) cannot close that gap.
// A value that is not a number or lies outside the 32-bit range (infinities
// included) gives -128, as the AVX2 build's conversion to INT_MIN does, so
// that both builds give the same bytes.
static int8_t oneLimit(double bg, double cut, double perStep) {
  double v = std::floor((bg + cut) * perStep) - 3;
  if (!(v >= -2147483648.0 && v < 2147483648.0) || v < -128) return -128;
  if (v > 127) return 127;
  return (int8_t)v;
}

// Out of range, not a number or infinite converts to INT_MIN and packs to
// -128; values above 127 pack to 127, as oneLimit gives them.
__attribute__((target("avx2"))) static int limitsAvx2(const double *bg, int n, double cut,
                                                     double perStep, int8_t *out) {
  const __m256d c = _mm256_set1_pd(cut), per = _mm256_set1_pd(perStep), three = _mm256_set1_pd(3.0);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i t[4];
    for (int g = 0; g < 4; g++) {
      __m256d x = _mm256_loadu_pd(bg + i + 4 * g);
      x = _mm256_sub_pd(_mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(x, c), per)), three);
      t[g] = _mm256_cvttpd_epi32(x);
    }
    __m128i b = _mm_packs_epi16(_mm_packs_epi32(t[0], t[1]), _mm_packs_epi32(t[2], t[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), b);
  }
  return i;
}

void quantLimitsPortable(const double *bg, int n, double cut, int width, int8_t *out) {
  double perStep = 64.0 / width;
  for (int i = 0; i < n; i++) out[i] = oneLimit(bg[i], cut, perStep);
}

void quantLimitsAvx2(const double *bg, int n, double cut, int width, int8_t *out) {
  double perStep = 64.0 / width;
  int i = limitsAvx2(bg, n, cut, perStep, out);
  for (; i < n; i++) out[i] = oneLimit(bg[i], cut, perStep);
}
