#include "packed.h"

#include <immintrin.h>

uint64_t packWindow(const uint8_t *codes, int w) {
  uint64_t word = 0;
  for (int j = 0; j < w; j++) word |= (uint64_t)codes[j] << (2 * j);
  return word;
}

uint64_t reverseComplementWord(uint64_t word, int w) {
  uint64_t rc = 0;
  for (int j = 0; j < w; j++) rc |= (3 - ((word >> (2 * j)) & 3)) << (2 * (w - 1 - j));
  return rc;
}

// Branch-free: every index is written, the count advances only on a match.
static inline int collectTail(uint64_t seed, const uint64_t *words, int from, int n, int maxMis,
                              uint32_t *out, int count) {
  for (int i = from; i < n; i++) {
    out[count] = (uint32_t)i;
    count += wordMismatches(seed, words[i]) <= maxMis;
  }
  return count;
}

int collectMatchesScalar(uint64_t seed, const uint64_t *words, int n, int maxMis, uint32_t *out) {
  return collectTail(seed, words, 0, n, maxMis, out, 0);
}

__attribute__((target("popcnt"))) static int collectPopcnt(uint64_t seed, const uint64_t *words,
                                                           int n, int maxMis, uint32_t *out) {
  return collectTail(seed, words, 0, n, maxMis, out, 0);
}

// Four words a register. The fold of the bit pairs and the popcount are one
// nibble lookup: a nibble holds two bases, the table gives how many of its
// two bit pairs are not zero. psadbw adds up the bytes of each word. Returns
// a bit for each of the four words with more than limit mismatches.
__attribute__((target("avx2"), always_inline)) static inline int tooManyAvx2(
    const uint64_t *p, __m256i seed, __m256i lut, __m256i low, __m256i limit) {
  __m256i x = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), seed);
  __m256i lo = _mm256_and_si256(x, low);
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), low);
  __m256i bytes = _mm256_add_epi8(_mm256_shuffle_epi8(lut, lo), _mm256_shuffle_epi8(lut, hi));
  __m256i count = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
  return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(count, limit)));
}

__attribute__((target("avx2,popcnt"))) static int collectAvx2(uint64_t seed,
                                                             const uint64_t *words, int n,
                                                             int maxMis, uint32_t *out) {
  const __m256i s = _mm256_set1_epi64x((long long)seed);
  const __m256i lut = _mm256_setr_epi8(0, 1, 1, 1, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2,  //
                                       0, 1, 1, 1, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2);
  const __m256i low = _mm256_set1_epi8(0x0f);
  const __m256i limit = _mm256_set1_epi64x(maxMis);
  int count = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    int fail = tooManyAvx2(words + i, s, lut, low, limit) |
               tooManyAvx2(words + i + 4, s, lut, low, limit) << 4;
    // Matches are rare: one well-predicted test for eight words.
    int hit = ~fail & 0xff;
    if (__builtin_expect(hit != 0, 0))
      for (; hit; hit &= hit - 1) out[count++] = (uint32_t)(i + __builtin_ctz((unsigned)hit));
  }
  return collectTail(seed, words, i, n, maxMis, out, count);
}

int collectMatches(uint64_t seed, const uint64_t *words, int n, int maxMis, uint32_t *out) {
  static const int kind = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")
                              ? 2
                              : __builtin_cpu_supports("popcnt") ? 1 : 0;
  if (kind == 2) return collectAvx2(seed, words, n, maxMis, out);
  if (kind == 1) return collectPopcnt(seed, words, n, maxMis, out);
  return collectMatchesScalar(seed, words, n, maxMis, out);
}
