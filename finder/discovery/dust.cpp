#include "dust.h"

#include <algorithm>

// Triplet j (bases j, j + 1, j + 2) as 0..63, or -1 when one of its codes is
// not a base.
static std::vector<int> triplets(const uint8_t *codes, int len) {
  std::vector<int> t(len >= 3 ? (size_t)len - 2 : 0);
  for (size_t j = 0; j < t.size(); j++) {
    uint8_t a = codes[j], b = codes[j + 1], c = codes[j + 2];
    t[j] = a < 4 && b < 4 && c < 4 ? a * 16 + b * 4 + c : -1;
  }
  return t;
}

// The best interval of triplets first .. last: the one of at least two
// triplets with the highest score (the first found of equals, shortest start
// first). Returns its score; *from, *to its triplets.
static double bestInterval(const std::vector<int> &t, int first, int last, int *from, int *to) {
  double best = -1;
  int counts[64];
  for (int a = first; a < last; a++) {
    std::fill(counts, counts + 64, 0);
    int64_t sum = 0;
    if (t[(size_t)a] >= 0) counts[t[(size_t)a]]++;
    for (int b = a + 1; b <= last; b++) {
      int x = t[(size_t)b];
      if (x >= 0) sum += counts[x]++;
      double score = (double)sum / (double)(b - a);
      if (score > best) {
        best = score;
        *from = a;
        *to = b;
      }
    }
  }
  return best;
}

std::vector<uint8_t> dustMask(const uint8_t *codes, int len, double threshold, int window, int run) {
  std::vector<uint8_t> mask(len > 0 ? (size_t)len : 0, 0);
  if (len <= 0) return mask;
  // Runs of one base.
  for (int i = 0; i < len;) {
    int j = i + 1;
    while (j < len && codes[i] < 4 && codes[j] == codes[i]) j++;
    if (codes[i] < 4 && j - i >= run) std::fill(mask.begin() + i, mask.begin() + j, 1);
    i = j;
  }
  std::vector<int> t = triplets(codes, len);
  int n = (int)t.size();
  int l = std::min(window, len) - 2;  // triplets a window holds
  if (l < 2) return mask;
  // Slide the window a base at a time, its score kept up by counts: adding
  // the (c + 1)-th copy of a triplet adds c pairs, dropping one takes c - 1.
  int counts[64] = {};
  int64_t sum = 0;
  for (int j = 0; j < l; j++)
    if (t[(size_t)j] >= 0) sum += counts[t[(size_t)j]]++;
  auto high = [&](int64_t s) { return (double)s / (double)(l - 1) > threshold; };
  // The best interval of a high window is sought at the first and last of a
  // stretch of high windows and every 8th between: the intervals of the
  // windows skipped lie within those found (a repeat longer than the window
  // fills whole windows).
  bool prevHigh = false;
  for (int s = 0; s + l <= n; s++) {
    if (s > 0) {
      int out = t[(size_t)s - 1], in = t[(size_t)s + l - 1];
      if (out >= 0) sum -= --counts[out];
      if (in >= 0) sum += counts[in]++;
    }
    bool isHigh = high(sum);
    if (isHigh) {
      bool nextHigh = false;
      if (s + l < n) {
        // The next window's sum, without moving the counts.
        int out = t[(size_t)s], in = t[(size_t)s + l];
        int64_t next = sum;
        if (out >= 0) next -= counts[out] - 1;
        if (in >= 0) next += counts[in] - (in == out ? 1 : 0);
        nextHigh = high(next);
      }
      if (!prevHigh || !nextHigh || s % 8 == 0) {
        int from = 0, to = 0;
        if (bestInterval(t, s, s + l - 1, &from, &to) > threshold)
          std::fill(mask.begin() + from, mask.begin() + to + 3, 1);
      }
    }
    prevHigh = isHigh;
  }
  return mask;
}

int64_t maskedBases(const std::vector<uint8_t> &mask) {
  int64_t n = 0;
  for (uint8_t m : mask) n += m;
  return n;
}
