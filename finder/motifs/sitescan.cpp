#include "sitescan.h"

#include <algorithm>

static constexpr uint32_t kPrefixWords = 1u << (2 * kPrefix);

// Bit j of entry x: matrix 64g + j can reach its threshold from the prefix x
// (the first kPrefix bases, the first one most significant), counting only
// as many of its bases as it has.
static std::vector<uint64_t> prefixTable(const ScanSet &set, size_t first, size_t count) {
  std::vector<uint64_t> table(kPrefixWords, 0);
  std::vector<int32_t> score(kPrefixWords);
  for (size_t j = 0; j < count; j++) {
    const ScoreMatrix &m = set.mats[first + j];
    int k = std::min(kPrefix, m.width);
    for (uint32_t x = 0; x < kPrefixWords; x++) {
      int32_t s = 0;
      for (int i = 0; i < k; i++) s += m.steps[(size_t)i][(x >> (2 * (kPrefix - 1 - i))) & 3];
      if (s + m.suffixMax[(size_t)k] >= set.threshold[first + j]) table[x] |= 1ULL << j;
    }
  }
  return table;
}

ScanSet makeScanSet(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f, double pmax) {
  ScanSet set;
  for (const MotifMatrix &m : motifs) {
    set.mats.push_back(makeScoreMatrix(m.cols, f));
    set.mats.push_back(makeScoreMatrix(reverseColumns(m.cols), f));
    set.maxWidth = std::max(set.maxWidth, (int)m.cols.size());
  }
  for (const ScoreMatrix &m : set.mats) set.threshold.push_back(stepsThreshold(m, pmax));
  for (size_t first = 0; first < set.mats.size(); first += 64)
    set.prefixPass.push_back(prefixTable(set, first, std::min<size_t>(64, set.mats.size() - first)));
  return set;
}

// The full score of matrix j at codes, or -1 when a letter other than ACGT
// lies in the window or the score cannot reach the threshold.
static int32_t fullSteps(const ScanSet &set, size_t j, const uint8_t *codes) {
  const ScoreMatrix &m = set.mats[j];
  int32_t need = set.threshold[j], s = 0;
  for (int i = 0; i < m.width; i++) {
    if (codes[i] > 3) return -1;
    s += m.steps[(size_t)i][codes[i]];
    if (s + m.suffixMax[(size_t)i + 1] < need) return -1;
  }
  return s;
}

void scanCodes(const ScanSet &set, const uint8_t *codes, int64_t n, int64_t starts,
               std::vector<ScanHit> *hits) {
  size_t before = hits->size();
  starts = std::min(starts, n);
  for (size_t g = 0; g < set.prefixPass.size(); g++) {
    const uint64_t *table = set.prefixPass[g].data();
    size_t first = 64 * g, count = std::min<size_t>(64, set.mats.size() - first);
    auto check = [&](int64_t i, uint64_t bits) {
      while (bits) {
        size_t j = first + (size_t)__builtin_ctzll(bits);
        bits &= bits - 1;
        if (i + set.mats[j].width > n) continue;
        int32_t s = fullSteps(set, j, codes + i);
        if (s >= 0) hits->push_back({i, (int32_t)j, s});
      }
    };
    uint64_t every = count == 64 ? ~0ULL : (1ULL << count) - 1;
    uint32_t word = 0;
    int64_t lastOther = -1;  // the last position, up to the prefix's end, of a code above 3
    for (int64_t p = 0; p < kPrefix - 1 && p < n; p++) {
      word = (word << 2 | (codes[p] & 3)) & (kPrefixWords - 1);
      if (codes[p] > 3) lastOther = p;
    }
    for (int64_t i = 0; i < starts; i++) {
      int64_t e = i + kPrefix - 1;  // the prefix's last base
      if (e < n) {
        word = (word << 2 | (codes[e] & 3)) & (kPrefixWords - 1);
        if (codes[e] > 3) lastOther = e;
      }
      if (e < n && lastOther < i) {
        uint64_t bits = table[word];
        if (bits) check(i, bits);
      } else if (codes[i] <= 3) {
        // Near the end, or a letter other than ACGT in the prefix: every
        // matrix is tried in full.
        check(i, every);
      }
    }
  }
  if (set.prefixPass.size() > 1)
    std::sort(hits->begin() + (long)before, hits->end(), [](const ScanHit &a, const ScanHit &b) {
      return a.start != b.start ? a.start < b.start : a.matrix < b.matrix;
    });
}
