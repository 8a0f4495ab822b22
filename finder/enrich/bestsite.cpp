#include "bestsite.h"

#include <algorithm>

// A chunk holding another letter: far below any window's score, and still
// far from overflow when every chunk of the widest motif holds one.
constexpr int32_t kOtherLetter = -(1 << 22);
constexpr int kCodes = 1 << (2 * kBestChunk);

BestScorer makeBestScorer(const ScoreMatrix &fwd, const ScoreMatrix &rev, int32_t revShift) {
  BestScorer s;
  s.revShift = revShift;
  s.width = fwd.width;
  s.mf = &fwd;
  s.mr = &rev;
  if (s.width < kBestChunk) return s;
  s.chunks = (s.width + kBestChunk - 1) / kBestChunk;
  for (int c = 0; c < s.chunks; c++) s.at.push_back(c + 1 < s.chunks ? c * kBestChunk : s.width - kBestChunk);
  for (int strand = 0; strand < 2; strand++) {
    const ScoreMatrix &m = strand == 0 ? fwd : rev;
    std::vector<int32_t> &t = strand == 0 ? s.fwd : s.rev;
    t.assign((size_t)s.chunks * (kCodes + 1), 0);
    int32_t rest = 0;
    std::vector<int32_t> mostOf((size_t)s.chunks, 0);
    for (int c = 0; c < s.chunks; c++) {
      int own = c * kBestChunk - s.at[c];  // letters the chunk before already holds
      int32_t *row = t.data() + (size_t)c * (kCodes + 1);
      int32_t most = 0;
      for (int code = 0; code < kCodes; code++) {
        int32_t sum = 0;
        for (int i = own; i < kBestChunk; i++) {
          int b = (code >> (2 * (kBestChunk - 1 - i))) & 3;
          sum += m.steps[(size_t)(s.at[c] + i)][(size_t)b];
        }
        if (strand == 1 && c == 0) sum += revShift;
        row[code] = sum;
        most = std::max(most, sum);
      }
      row[kCodes] = kOtherLetter;
      if (c > 0) rest += most;
      mostOf[(size_t)c] = most;
    }
    (strand == 0 ? s.fwdRest : s.revRest) = rest;
    std::vector<int32_t> &after = strand == 0 ? s.fwdAfter : s.revAfter;
    after.assign((size_t)s.chunks, 0);
    for (int c = s.chunks - 2; c >= 0; c--) after[(size_t)c] = after[(size_t)c + 1] + mostOf[(size_t)c + 1];
  }
  s.reach.assign(kCodes + 1, 0);
  for (int code = 0; code <= kCodes; code++)
    s.reach[(size_t)code] = std::max(s.fwd[(size_t)code] + s.fwdRest, s.rev[(size_t)code] + s.revRest);
  return s;
}

void bestChunkCodes(const uint8_t *letters, int len, uint16_t *codes) {
  if (len < kBestChunk) return;
  unsigned mask = kCodes - 1, code = 0;
  int since = kBestChunk;  // letters since the last other letter, up to a chunk
  for (int i = 0; i < len; i++) {
    unsigned l = letters[i];
    if (l > 3) {
      since = 0;
      l = 0;
    } else if (since < kBestChunk) {
      since++;
    }
    code = ((code << 2) | l) & mask;
    if (i >= kBestChunk - 1) codes[i - kBestChunk + 1] = (uint16_t)(since >= kBestChunk ? code : kCodes);
  }
}

// Letter by letter, for motifs narrower than a chunk.
static BestSite bestNarrow(const BestScorer &s, const uint8_t *letters, int len, int32_t least) {
  BestSite b;
  for (int j = 0; j + s.width <= len; j++) {
    int32_t f = 0, r = 0;
    bool other = false;
    for (int i = 0; i < s.width; i++) {
      uint8_t l = letters[j + i];
      if (l > 3) {
        other = true;
        break;
      }
      f += s.mf->steps[(size_t)i][l];
      r += s.mr->steps[(size_t)i][l];
    }
    if (other) continue;
    r += s.revShift;
    if (f >= least && f > b.steps) b = {f, j, true};
    if (r >= least && r > b.steps) b = {r, j, false};
  }
  return b;
}

// C: the chunk count, fixed when the compiler can unroll the loop for it,
// 0 for a wide motif's count taken at run time.
template <int C>
static BestSite bestChunked(const BestScorer &s, const uint16_t *codes, int windows, int32_t least) {
  BestSite b;
  const int32_t *f = s.fwd.data(), *r = s.rev.data();
  const size_t e = kCodes + 1;
  const int chunks = C > 0 ? C : s.chunks;
  int local[C > 0 ? C : 1];
  for (int c = 0; c < C; c++) local[c] = s.at[(size_t)c];
  const int *at = C > 0 ? local : s.at.data();
  const int32_t *fa = s.fwdAfter.data(), *ra = s.revAfter.data(), *reach = s.reach.data();
  int32_t need = least;  // a window must reach this to count or to be better
  for (int j = 0; j < windows; j++) {
    uint16_t q0 = codes[j];
    // The rest of the window cannot lift either strand to what is needed.
    if (chunks > 1 && reach[q0] < need) continue;
    int32_t sf = f[q0], sr = r[q0];
    bool out = false;
    for (int c = 1; c < chunks && !out; c++) {
      uint16_t q = codes[j + at[c]];
      sf += f[(size_t)c * e + q];
      sr += r[(size_t)c * e + q];
      out = c + 1 < chunks && sf + fa[c] < need && sr + ra[c] < need;
    }
    if (out) continue;
    if (sf >= need) {
      b = {sf, j, true};
      need = sf + 1;
    }
    if (sr >= need) {
      b = {sr, j, false};
      need = sr + 1;
    }
  }
  return b;
}

BestSite bestSite(const BestScorer &s, const uint8_t *letters, const uint16_t *codes, int len,
                  int32_t least) {
  if (len < s.width) return BestSite{};
  least = std::max(least, 0);  // below it only windows holding another letter
  if (s.chunks == 0) return bestNarrow(s, letters, len, least);
  int windows = len - s.width + 1;
  switch (s.chunks) {
    case 1: return bestChunked<1>(s, codes, windows, least);
    case 2: return bestChunked<2>(s, codes, windows, least);
    case 3: return bestChunked<3>(s, codes, windows, least);
    case 4: return bestChunked<4>(s, codes, windows, least);
    case 5: return bestChunked<5>(s, codes, windows, least);
    default: return bestChunked<0>(s, codes, windows, least);  // wide motifs
  }
}
