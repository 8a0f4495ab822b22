#include "sitescan.h"

#include <algorithm>

#include "threads.h"

static constexpr uint32_t kPrefixWords = 1u << (2 * kPrefix);
static_assert(kPrefix <= 8, "the scan keeps both lookups' bases in one 32-bit word");
static constexpr uint64_t kLane = (1ULL << kGroup) - 1;

namespace {
// How a matrix's window score splits: A over columns 0..kPrefix-1, B over the
// next kPrefix, R over the rest. A window reaches the threshold only if
// A + B >= need (need = threshold - best R), hence only if A + best B >= need,
// B + best A >= need, and, for every cut m, A >= need - m or B > m. The
// tables hold these tests for two cuts, a bit each: together they follow the
// line A + B = need in steps, and rule out most windows that the first two
// tests let through.
struct Split {
  int32_t need, bestA, bestB, cut[kCuts];
};
}  // namespace

static Split splitOf(const ScoreMatrix &m, int32_t threshold) {
  Split s;
  size_t a = (size_t)std::min(kPrefix, m.width), b = (size_t)std::min(2 * kPrefix, m.width);
  s.bestA = m.suffixMax[0] - m.suffixMax[a];
  s.bestB = m.suffixMax[a] - m.suffixMax[b];
  s.need = threshold - m.suffixMax[b];
  int32_t lowB = s.need - s.bestA;  // the least B that can pass
  for (int k = 0; k < kCuts; k++) s.cut[k] = lowB + (s.bestB - lowB) * (k + 1) / (kCuts + 1);
  return s;
}

// The table of one half (second: B, else A) for matrices first..first+count:
// entry x (kPrefix bases, the first most significant) holds, for matrix
// first + j, its tests at bit j of lane 0 (the best-of-the-other-half test)
// and of lane 1 + k (cut k).
static void passTable(const ScanSet &set, size_t first, size_t count, bool second, uint32_t x0,
                      uint32_t x1, uint64_t *table) {
  int from = second ? kPrefix : 0;
  for (size_t j = 0; j < count; j++) {
    const ScoreMatrix &m = set.mats[first + j];
    Split sp = splitOf(m, set.threshold[first + j]);
    int lo = std::min(from, m.width), hi = std::min(from + kPrefix, m.width);
    for (uint32_t x = x0; x < x1; x++) {
      int32_t s = 0;
      for (int i = lo; i < hi; i++) s += m.steps[(size_t)i][(x >> (2 * (kPrefix - 1 - (i - from)))) & 3];
      uint64_t bits = 0;
      if (s + (second ? sp.bestA : sp.bestB) >= sp.need) bits |= 1;
      for (int k = 0; k < kCuts; k++)
        if (second ? s > sp.cut[k] : s >= sp.need - sp.cut[k]) bits |= 1ULL << (kGroup * (k + 1));
      table[x] |= bits << j;
    }
  }
}

ScanSet makeScanSet(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f, double pmax,
                    int threads) {
  ScanSet set = makeScanMatrices(motifs, f, pmax, threads);
  buildScanTables(&set, threads);
  return set;
}

size_t scanSetBytes(const ScanSet &set) {
  size_t bytes = set.threshold.capacity() * sizeof(int32_t);
  for (const ScoreMatrix &m : set.mats)
    bytes += sizeof m + m.llr.capacity() * sizeof m.llr[0] + m.steps.capacity() * sizeof m.steps[0] +
             m.suffixMax.capacity() * sizeof(int32_t) + m.tail.capacity() * sizeof(double);
  size_t groups = (set.mats.size() + kGroup - 1) / kGroup;
  return bytes + groups * 2 * kPrefixWords * sizeof(uint64_t);
}

void appendScanMatrices(ScanSet *set, ScanSet &&more) {
  for (ScoreMatrix &m : more.mats) set->mats.push_back(std::move(m));
  set->threshold.insert(set->threshold.end(), more.threshold.begin(), more.threshold.end());
  set->maxWidth = std::max(set->maxWidth, more.maxWidth);
}

ScanSet makeScanMatrices(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f, double pmax,
                         int threads) {
  ScanSet set;
  set.mats.resize(2 * motifs.size());
  parallelFor((int)set.mats.size(), threads, [&](int j) {
    const std::vector<ProbColumn> &p = motifs[(size_t)j / 2].cols;
    set.mats[(size_t)j] = makeScoreMatrix(j % 2 ? reverseColumns(p) : p, f);
  });
  for (const MotifMatrix &m : motifs) set.maxWidth = std::max(set.maxWidth, (int)m.cols.size());
  for (const ScoreMatrix &m : set.mats) set.threshold.push_back(stepsThreshold(m, pmax));
  return set;
}

void buildScanTables(ScanSet *s, int threads) {
  ScanSet &set = *s;
  size_t groups = (set.mats.size() + kGroup - 1) / kGroup;
  set.firstHalf.assign(groups, std::vector<uint64_t>(kPrefixWords, 0));
  set.secondHalf.assign(groups, std::vector<uint64_t>(kPrefixWords, 0));
  // Each task fills one slice of one table.
  const uint32_t slices = 64, slice = kPrefixWords / slices;
  parallelFor((int)(groups * 2 * slices), threads, [&](int t) {
    size_t g = (size_t)t / (2 * slices), first = kGroup * g;
    bool second = (t / slices) % 2 == 1;
    uint32_t x0 = (uint32_t)(t % slices) * slice;
    std::vector<uint64_t> &table = second ? set.secondHalf[g] : set.firstHalf[g];
    passTable(set, first, std::min<size_t>(kGroup, set.mats.size() - first), second, x0, x0 + slice, table.data());
  });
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
  if (set.firstHalf.empty() && !set.mats.empty()) {  // no tables: every window in full
    for (int64_t i = 0; i < starts; i++) {
      if (codes[i] > 3) continue;
      for (size_t j = 0; j < set.mats.size(); j++) {
        if (i + set.mats[j].width > n) continue;
        int32_t s = fullSteps(set, j, codes + i);
        if (s >= 0) hits->push_back({i, (int32_t)j, s});
      }
    }
    return;
  }
  for (size_t g = 0; g < set.firstHalf.size(); g++) {
    const uint64_t *ta = set.firstHalf[g].data(), *tb = set.secondHalf[g].data();
    size_t first = kGroup * g, count = std::min<size_t>(kGroup, set.mats.size() - first);
    auto check = [&](int64_t i, uint64_t bits) {
      while (bits) {
        size_t j = first + (size_t)__builtin_ctzll(bits);
        bits &= bits - 1;
        if (i + set.mats[j].width > n) continue;
        int32_t s = fullSteps(set, j, codes + i);
        if (s >= 0) hits->push_back({i, (int32_t)j, s});
      }
    };
    uint64_t every = (1ULL << count) - 1;
    // The 2 * kPrefix bases from i, two bits each, the first most significant.
    const int span = 2 * kPrefix;
    uint32_t word = 0;
    int64_t lastOther = -1;  // the last position, up to the span's end, of a code above 3
    for (int64_t p = 0; p < span - 1 && p < n; p++) {
      word = word << 2 | (codes[p] & 3);
      if (codes[p] > 3) lastOther = p;
    }
    for (int64_t i = 0; i < starts; i++) {
      int64_t e = i + span - 1;  // the span's last base
      if (e < n) {
        word = word << 2 | (codes[e] & 3);
        if (codes[e] > 3) lastOther = e;
      }
      if (e < n && lastOther < i) {
        // Both loads every time: they do not wait on a branch.
        uint64_t a = ta[(word >> (2 * kPrefix)) & (kPrefixWords - 1)], b = tb[word & (kPrefixWords - 1)];
        uint64_t either = a | b, bits = a & b;
        for (int k = 1; k <= kCuts; k++) bits &= either >> (kGroup * k);
        bits &= kLane;
        if (bits) check(i, bits);
      } else if (codes[i] <= 3) {
        // Near the end, or a letter other than ACGT in the span: every
        // matrix is tried in full.
        check(i, every);
      }
    }
  }
  if (set.firstHalf.size() > 1)
    std::sort(hits->begin() + (long)before, hits->end(), [](const ScanHit &a, const ScanHit &b) {
      return a.start != b.start ? a.start < b.start : a.matrix < b.matrix;
    });
}
