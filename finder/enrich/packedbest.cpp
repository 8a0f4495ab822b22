/*
 * Scores up to four motifs on both strands at once in 16-bit lanes. fitsPacked decides whether a
 * scorer's range suits the lanes, makePackedGroup interleaves such scorers into one table, and
 * packedBest slides over a sequence's chunk codes, adding one table row a chunk and keeping each
 * lane's maximum. The vector and the scalar branch give the same result for scorers that fit.
 */
#include "packedbest.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four letters give 4^kBestChunk codes; the one entry more, the last, is for a chunk holding
// another letter.
constexpr int kEntries = (1 << (2 * kBestChunk)) + 1;
constexpr int16_t kOtherLane = INT16_MIN;  // saturates: a window holding another letter stays there

bool fitsPacked(const BestScorer &s) {
  if (s.chunks == 0) return false;
  int64_t f = 0, r = 0;
  // Adding up each chunk's largest entry bounds every window from above, so a window's sum cannot
  // overflow a lane.
  for (int c = 0; c < s.chunks; c++) {
    int32_t mf = 0, mr = 0;
    for (int code = 0; code + 1 < kEntries; code++) {
      mf = std::max(mf, s.fwd[(size_t)c * kEntries + (size_t)code]);
      mr = std::max(mr, s.rev[(size_t)c * kEntries + (size_t)code]);
    }
    f += mf;
    r += mr;
  }
  // Every entry of a window holding only bases is at least 0, but the
  // reverse strand's first row may be shifted below.
  int32_t low = 0;
  for (int code = 0; code + 1 < kEntries; code++) low = std::min(low, s.rev[(size_t)code]);
  return f <= kPackedMost && r <= kPackedMost && low > -kPackedMost;
}

PackedGroup makePackedGroup(const std::vector<const BestScorer *> &scorers, const std::vector<int> &motifs) {
  PackedGroup g;
  g.width = scorers[0]->width;
  g.chunks = scorers[0]->chunks;
  g.at = scorers[0]->at;
  // Lanes without a motif keep this value in every entry, so they end as kNoSite.
  g.table.assign((size_t)g.chunks * kEntries * kPackedLanes, kOtherLane);
  for (int k = 0; k < kPackedMotifs; k++) g.motif[k] = k < (int)motifs.size() ? motifs[(size_t)k] : -1;
  for (size_t k = 0; k < scorers.size(); k++)
    for (int c = 0; c < g.chunks; c++)
      for (int code = 0; code < kEntries; code++) {
        size_t at = ((size_t)c * kEntries + (size_t)code) * kPackedLanes;
        size_t from = (size_t)c * kEntries + (size_t)code;
        bool other = code + 1 == kEntries;
        g.table[at + k] = other ? kOtherLane : (int16_t)scorers[k]->fwd[from];
        g.table[at + kPackedMotifs + k] = other ? kOtherLane : (int16_t)scorers[k]->rev[from];
      }
  return g;
}

void packedBest(const PackedGroup &g, const uint16_t *codes, int len, std::array<int32_t, kPackedLanes> *best) {
  best->fill(kNoSite);
  if (len < g.width) return;
  int windows = len - g.width + 1;
  const int16_t *t = g.table.data();
  const size_t row = (size_t)kEntries * kPackedLanes;
  int16_t most[kPackedLanes];
#if defined(__SSE2__)
  __m128i m = _mm_set1_epi16(INT16_MIN);
  for (int j = 0; j < windows; j++) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + (size_t)codes[j] * kPackedLanes));
    // A lane that meets another letter drops to the floor of -32768 or near it and can gain at
    // most 32000 in all, so it ends at -768 or lower and reads as no site below.
    for (int c = 1; c < g.chunks; c++)
      v = _mm_adds_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                                t + (size_t)c * row + (size_t)codes[j + g.at[(size_t)c]] * kPackedLanes)));
    m = _mm_max_epi16(m, v);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i *>(most), m);
#else
  for (int16_t &x : most) x = INT16_MIN;
  for (int j = 0; j < windows; j++) {
    int32_t v[kPackedLanes];
    for (int l = 0; l < kPackedLanes; l++) v[l] = t[(size_t)codes[j] * kPackedLanes + (size_t)l];
    // Only the floor needs clamping: sums stay within kPackedMost, under the 16-bit top of 32767.
    for (int c = 1; c < g.chunks; c++)
      for (int l = 0; l < kPackedLanes; l++)
        v[l] = std::max<int32_t>(INT16_MIN, v[l] + t[(size_t)c * row + (size_t)codes[j + g.at[(size_t)c]] * kPackedLanes + (size_t)l]);
    for (int l = 0; l < kPackedLanes; l++) most[l] = (int16_t)std::max<int32_t>(most[l], v[l]);
  }
#endif
  // A lane at the floor only saw windows holding another letter.
  for (int l = 0; l < kPackedLanes; l++) (*best)[(size_t)l] = most[l] < 0 ? kNoSite : most[l];
}
