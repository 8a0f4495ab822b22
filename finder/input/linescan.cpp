/*
 * Finds in one pass where a line ends, where a NUL cuts its text short and where its first tab or
 * digit sits. scanLineFrom hops from candidate to candidate and decides what each byte means,
 * while nextCandidate does the hopping with AVX2 or the portable search, as activeKernels says.
 * The candidate test is deliberately loose: a false candidate costs a little time, but a missed
 * one would give a wrong result.
 */
#include "linescan.h"

#include <cstdint>
#include <cstring>

#include "kernelset.h"
#include "sequenceline.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define LINESCAN_AVX2 1
#endif

// The candidates hold every byte scanLineFrom looks for.
static constexpr bool candidatesCoverTheLine() {
  // This tests isCandidate alone, so a change there has to be carried into the vector masks below
  // by hand.
  for (int c = 0; c < 256; c++)
    if ((c == '\n' || c == '\0' || isNonSequenceByte((unsigned char)c)) && !isCandidate((unsigned char)c)) return false;
  return true;
}
static_assert(candidatesCoverTheLine(), "a line's end, its NUL or a byte no sequence line holds is no candidate");

#if defined(__SSE2__)
static inline __m128i candidates16(const char *p) {
  // Clearing bits 4 and 5 folds 0x00, 0x10, 0x20 and 0x30 together, so '7' (0x37) becomes 7 and
  // passes, while 'A' (0x41) stays above 10. The minimum stands in for an unsigned "at most 10",
  // which SSE2 lacks.
  __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8((char)0xcf));
  return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(10)), v);
}
static inline unsigned bits16(__m128i m) { return (unsigned)_mm_movemask_epi8(m); }
#endif

size_t nextCandidatePortable(const char *p, size_t i, size_t n) {
#if defined(__SSE2__)
  for (; i + 64 <= n; i += 64) {
    __m128i a = candidates16(p + i), b = candidates16(p + i + 16);
    __m128i c = candidates16(p + i + 32), d = candidates16(p + i + 48);
    if (bits16(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) {
      uint64_t m = bits16(a) | (uint64_t)bits16(b) << 16 | (uint64_t)bits16(c) << 32 | (uint64_t)bits16(d) << 48;
      return i + (size_t)__builtin_ctzll(m);
    }
  }
  for (; i + 16 <= n; i += 16)
    if (unsigned m = bits16(candidates16(p + i))) return i + (size_t)__builtin_ctz(m);
  // With n = 20 and i = 16 the load covers bytes 4 to 19, and the shift by 12 drops those already
  // searched, leaving byte 16 at bit 0.
  if (n >= 16) {
    // The last n - i bytes, as the end of the 16 that end at n.
    if (unsigned m = bits16(candidates16(p + n - 16)) >> (16 - (n - i))) return i + (size_t)__builtin_ctz(m);
    return n;
  }
#endif
  for (; i < n; i++)
    if (isCandidate((unsigned char)p[i])) return i;
  return n;
}

#if defined(LINESCAN_AVX2)
__attribute__((target("avx2"))) static inline __m256i candidates32(const char *p) {
  __m256i v = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), _mm256_set1_epi8((char)0xcf));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(10)), v);
}
__attribute__((target("avx2"))) static inline uint64_t bits32(__m256i m) {
  // Without the cast, a match in byte 31 would be sign-extended over the upper half when two masks
  // are joined.
  return (uint32_t)_mm256_movemask_epi8(m);
}

// nextCandidatePortable 32 bytes at a time: the first 64 (most lines end
// there), then 128 a step while none is found.
__attribute__((target("avx2"))) size_t nextCandidateAvx2(const char *p, size_t i, size_t n) {
  if (i + 64 <= n) {
    if (uint64_t m = bits32(candidates32(p + i)) | bits32(candidates32(p + i + 32)) << 32)
      return i + (size_t)__builtin_ctzll(m);
    i += 64;
  }
  for (; i + 128 <= n; i += 128) {
    __m256i a = candidates32(p + i), b = candidates32(p + i + 32);
    __m256i c = candidates32(p + i + 64), d = candidates32(p + i + 96);
    __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (!_mm256_testz_si256(any, any)) {
      if (uint64_t m = bits32(a) | bits32(b) << 32) return i + (size_t)__builtin_ctzll(m);
      return i + 64 + (size_t)__builtin_ctzll(bits32(c) | bits32(d) << 32);
    }
  }
  for (; i + 32 <= n; i += 32)
    if (uint64_t m = bits32(candidates32(p + i))) return i + (size_t)__builtin_ctzll(m);
  if (n >= 32) {
    // The last n - i bytes, as the end of the 32 that end at n.
    if (uint64_t m = bits32(candidates32(p + n - 32)) >> (32 - (n - i))) return i + (size_t)__builtin_ctzll(m);
    return n;
  }
  return nextCandidatePortable(p, i, n);
}
#endif

size_t nextCandidate(const char *p, size_t from, size_t n) {
#if defined(LINESCAN_AVX2)
  if (activeKernels() == kAvx2Kernels) return nextCandidateAvx2(p, from, n);
#endif
  return nextCandidatePortable(p, from, n);
}

static size_t find(const char *p, size_t from, size_t n, char c) {
  const void *at = memchr(p + from, c, n - from);
  return at ? (size_t)(static_cast<const char *>(at) - p) : n;
}

LineScan scanLineFrom(const char *p, size_t i, size_t n) {
  // Bytes before i are not looked at, and a candidate of no interest is passed over.
  for (; i < n; i = nextCandidate(p, i + 1, n)) {
    unsigned char c = (unsigned char)p[i];
    if (c == '\n') return {i, i, i};
    if (c == '\0') {
      size_t end = find(p, i, n, '\n');
      return {end, i, i};
    }
    if (isNonSequenceByte(c)) {
      size_t end = find(p, i, n, '\n');
      // A NUL counts only before the newline: "AC\tG\0T\n" gives end 6, text end 4 and tab 2.
      return {end, find(p, i, end, '\0'), i};
    }
  }
  // An end equal to n means no newline was found.
  return {n, n, n};
}
