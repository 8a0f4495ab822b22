#include "seedplanes.h"

#include <cstring>

// Words of one plane in a chunk, and of a chunk's planes (both strands).
static const int kLanes = 4;
static size_t chunkWords(int width) { return 2 * (size_t)width * 2 * kLanes; }

void buildSeedPlanes(SeedPlanes &pl, const std::vector<Seq *> &seqs, int width, int maxMis) {
  pl.width = width;
  pl.maxMis = maxMis;
  pl.start.clear();
  size_t total = 0;
  for (const Seq *q : seqs) {
    pl.start.push_back(total);
    total += (size_t)q->len;
  }
  pl.start.push_back(total);
  pl.chunks = (total + 255) / 256;
  // One bit a position of each strand's high and low code bits, with a
  // chunk of zeros beyond the end for the shifted reads.
  size_t words = pl.chunks * kLanes + kLanes;
  std::vector<uint64_t> raw[2][2];  // [strand][high, low]
  for (auto &strand : raw)
    for (auto &v : strand) v.assign(words, 0);
  pl.valid.assign(pl.chunks * kLanes, 0);
  for (size_t t = 0; t < seqs.size(); t++) {
    const Seq *q = seqs[t];
    size_t s0 = pl.start[t];
    for (int k = 0; k < q->len; k++) {
      size_t p = s0 + (size_t)k;
      uint64_t bit = (uint64_t)1 << (p % 64);
      uint8_t f = q->fwd[k], r = q->rev[k];
      if (f & 2) raw[0][0][p / 64] |= bit;
      if (f & 1) raw[0][1][p / 64] |= bit;
      if (r & 2) raw[1][0][p / 64] |= bit;
      if (r & 1) raw[1][1][p / 64] |= bit;
    }
    for (int k = 0; k < windowCount(q->len, width); k++) {
      size_t p = s0 + (size_t)k;
      pl.valid[p / 64] |= (uint64_t)1 << (p % 64);
    }
  }
  // Plane j is the raw bits shifted down by j positions.
  pl.bits.assign(pl.chunks * chunkWords(width), 0);
  for (size_t c = 0; c < pl.chunks; c++)
    for (int s = 0; s < 2; s++)
      for (int j = 0; j < width; j++)
        for (int h = 0; h < 2; h++) {
          uint64_t *out = pl.bits.data() + c * chunkWords(width) +
                          (((size_t)s * width + j) * 2 + h) * kLanes;
          for (int l = 0; l < kLanes; l++) {
            size_t wd = c * kLanes + l;
            const std::vector<uint64_t> &v = raw[s][h];
            out[l] = j == 0 ? v[wd] : v[wd] >> j | v[wd + 1] << (64 - j);
          }
        }
}

typedef uint64_t V4 __attribute__((vector_size(32)));
// Every function below that takes or returns a vector is inlined into the
// one that runs it (plain or AVX2), so no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

static inline V4 load4(const uint64_t *p) {
  V4 v;
  memcpy(&v, p, sizeof v);
  return v;
}

// One strand of one chunk: the windows with at most maxMis mismatches.
// Counter bit b of a window is set in c[b]; `over` marks the windows whose
// count went past 2^K - 1 (K is large enough that only windows beyond the
// allowance get there).
template <int K>
__attribute__((always_inline)) static inline V4 strandMatches(const uint64_t *planes,
                                                              const V4 *seedHigh,
                                                              const V4 *seedLow, int width,
                                                              int maxMis, V4 valid) {
  const V4 zero = {0, 0, 0, 0};
  V4 c[K];
  for (int b = 0; b < K; b++) c[b] = zero;
  V4 over = zero;
  for (int j = 0; j < width; j++) {
    V4 x = (load4(planes + 8 * j) ^ seedHigh[j]) | (load4(planes + 8 * j + 4) ^ seedLow[j]);
    for (int b = 0; b < K; b++) {
      V4 carry = c[b] & x;
      c[b] ^= x;
      x = carry;
    }
    over |= x;
  }
  // count > maxMis, bit by bit from the top.
  V4 greater = zero, equal = ~zero;
  for (int b = K - 1; b >= 0; b--) {
    if ((maxMis >> b) & 1) {
      equal &= c[b];
    } else {
      greater |= equal & c[b];
      equal &= ~c[b];
    }
  }
  return ~(over | greater) & valid;
}

template <int K>
__attribute__((always_inline)) static inline void masksFor(const SeedPlanes &pl, uint64_t seed,
                                                           size_t c0, size_t c1, uint64_t *fwd,
                                                           uint64_t *rev) {
  int w = pl.width;
  V4 high[kMaxWidth], low[kMaxWidth];
  for (int j = 0; j < w; j++) {
    uint64_t h = (seed >> (2 * j + 1)) & 1, l = (seed >> (2 * j)) & 1;
    V4 hv = {h, h, h, h}, lv = {l, l, l, l};
    high[j] = -hv;  // all ones where the seed's bit is set
    low[j] = -lv;
  }
  size_t cw = chunkWords(w);
  for (size_t c = c0; c < c1; c++) {
    const uint64_t *planes = pl.bits.data() + c * cw;
    V4 valid = load4(pl.valid.data() + c * kLanes);
    V4 f = strandMatches<K>(planes, high, low, w, pl.maxMis, valid);
    V4 r = strandMatches<K>(planes + cw / 2, high, low, w, pl.maxMis, valid);
    memcpy(fwd + (c - c0) * kLanes, &f, sizeof f);
    memcpy(rev + (c - c0) * kLanes, &r, sizeof r);
  }
}

// Counter bits: the smallest K with 2^K > maxMis (counts above 2^K - 1 are
// all beyond the allowance).
static constexpr int counterBits(int maxMis) {
  int k = 1;
  while ((1 << k) <= maxMis) k++;
  return k;
}

template <int K>
static void masksPortable(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1, uint64_t *fwd,
                          uint64_t *rev) {
  masksFor<K>(pl, seed, c0, c1, fwd, rev);
}

template <int K>
__attribute__((target("avx2"))) static void masksAvx2(const SeedPlanes &pl, uint64_t seed,
                                                      size_t c0, size_t c1, uint64_t *fwd,
                                                      uint64_t *rev) {
  masksFor<K>(pl, seed, c0, c1, fwd, rev);
}

typedef void (*MaskFn)(const SeedPlanes &, uint64_t, size_t, size_t, uint64_t *, uint64_t *);

// One build per counter size, up to the one the widest motif needs.
static constexpr int kMaxCounterBits = counterBits(kMaxWidth);
static_assert(kMaxCounterBits == 5, "one entry per counter size below");
static const MaskFn kPortable[kMaxCounterBits] = {masksPortable<1>, masksPortable<2>,
                                                  masksPortable<3>, masksPortable<4>,
                                                  masksPortable<5>};
static const MaskFn kAvx2[kMaxCounterBits] = {masksAvx2<1>, masksAvx2<2>, masksAvx2<3>,
                                              masksAvx2<4>, masksAvx2<5>};

void seedMatchMasksPortable(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1,
                            uint64_t *fwd, uint64_t *rev) {
  kPortable[counterBits(pl.maxMis) - 1](pl, seed, c0, c1, fwd, rev);
}

void seedMatchMasksAvx2(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1, uint64_t *fwd,
                        uint64_t *rev) {
  kAvx2[counterBits(pl.maxMis) - 1](pl, seed, c0, c1, fwd, rev);
}
