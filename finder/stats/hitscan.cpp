/*
 * Scores the windows of a sequence against a motif on both strands by adding one precomputed table
 * entry per chunk instead of one log odds per column. makeScorer builds the tables, and chunkCodes
 * turns a sequence into the codes that index them, so it has to run with the scorer's own k before
 * hasSiteAtLeast or bestWindowScore. One set of codes serves several scorers as long as they share
 * that k. Sums start at 0 and go in chunk order, which keeps a window's score identical to the
 * last bit between windowScore and the scans.
 */
#include "hitscan.h"

#include <cmath>
#include <cstring>

WindowScorer makeScorer(const ColumnProbs &p, const std::array<double, 4> &bg) {
  WindowScorer s;
  s.width = (int)p.size();
  s.k = s.width < kChunkLetters ? s.width : kChunkLetters;
  s.chunks = (s.width + s.k - 1) / s.k;
  // The last chunk is pulled back to end with the window, so that it too covers k letters: width
  // 12 gives k = 5, 3 chunks and starts 0, 5 and 7.
  for (int c = 0; c < s.chunks; c++) s.at[c] = c + 1 < s.chunks ? c * s.k : s.width - s.k;
  int codes = 1 << (2 * s.k);
  s.entries = codes + 1;
  ColumnProbs rc = p;
  // Reversing the columns and swapping b for 3 - b (A with T, C with G) lets the other strand be
  // scored on the forward letters.
  for (int i = 0; i < s.width; i++)
    for (int b = 0; b < 4; b++) rc[(size_t)i][(size_t)b] = p[(size_t)(s.width - 1 - i)][(size_t)(3 - b)];
  for (int strand = 0; strand < 2; strand++) {
    const ColumnProbs &m = strand == 0 ? p : rc;
    std::vector<double> &t = strand == 0 ? s.fwd : s.rev;
    std::vector<std::array<double, 4>> odds((size_t)s.width);
    for (int col = 0; col < s.width; col++)
      for (int b = 0; b < 4; b++) odds[(size_t)col][(size_t)b] = log2(m[(size_t)col][(size_t)b] / bg[(size_t)b]);
    t.assign((size_t)s.chunks * (size_t)s.entries, 0);
    for (int c = 0; c < s.chunks; c++) {
      int own = c * s.k - s.at[c];  // letters of the chunk that the one before holds
      double *row = t.data() + (size_t)c * (size_t)s.entries;
      for (int code = 0; code < codes; code++) {
        double sum = 0;
        // Starting at own keeps overlapped columns from counting twice: at width 12 the chunk at 7
        // has own = 3 and adds only columns 10 and 11.
        for (int i = own; i < s.k; i++) {
          int b = (code >> (2 * (s.k - 1 - i))) & 3;
          int col = s.at[c] + i;
          sum += odds[(size_t)col][(size_t)b];
        }
        row[code] = sum;
      }
      row[codes] = -INFINITY;
    }
    // The best entry of each later chunk, summed: no window can gain more than this after its
    // first chunk, which is what lets anyWindow give up early.
    double rest = 0;
    for (int c = 1; c < s.chunks; c++) {
      const double *row = t.data() + (size_t)c * (size_t)s.entries;
      double most = row[0];
      for (int code = 1; code < codes; code++) most = row[code] > most ? row[code] : most;
      rest += most;
    }
    (strand == 0 ? s.fwdRest : s.revRest) = rest;
  }
  // Interleaved so that a single 16-byte load in windowPair fetches both strands' values of a
  // code.
  s.both.resize(2 * s.fwd.size());
  for (size_t i = 0; i < s.fwd.size(); i++) {
    s.both[2 * i] = s.fwd[i];
    s.both[2 * i + 1] = s.rev[i];
  }
  return s;
}

void chunkCodes(const uint8_t *letters, int len, int k, uint16_t *codes) {
  if (len < k) return;
  unsigned mask = (1u << (2 * k)) - 1, code = 0;
  // Starting at k is right because nothing is written before k letters are read. With k = 5 and
  // another letter at index 2, the codes at starts 0 to 2 become 4^k and the one at start 3 is
  // ordinary again.
  int sinceOther = k;  // letters since the last other letter, up to k
  for (int i = 0; i < len; i++) {
    uint8_t l = letters[i];
    if (l > 3) {
      sinceOther = 0;
      l = 0;
    } else if (sinceOther < k) {
      sinceOther++;
    }
    code = ((code << 2) | l) & mask;
    if (i >= k - 1) codes[i - k + 1] = (uint16_t)(sinceOther >= k ? code : mask + 1);
  }
}

// The window must lie inside the strand and be at most kMaxChunks * kChunkLetters wide, or the
// local code buffer overflows.
double windowScore(const WindowScorer &s, const uint8_t *forwardCodes, int start, bool forward) {
  uint16_t codes[kMaxChunks * kChunkLetters];
  chunkCodes(forwardCodes + start, s.width, s.k, codes);
  const std::vector<double> &t = forward ? s.fwd : s.rev;
  double sum = 0;  // in chunk order, as the scan adds them
  for (int c = 0; c < s.chunks; c++) sum += t[(size_t)c * (size_t)s.entries + codes[s.at[c]]];
  return sum;
}

// A window whose first chunk leaves it short of `least` whatever the other
// chunks add is passed over; the margin covers the other order in which the
// bound adds the same terms.
template <int C>
static bool anyWindow(const WindowScorer &s, const uint16_t *codes, int windows, double least) {
  const double *f = s.fwd.data(), *r = s.rev.data();
  size_t e = (size_t)s.entries;
  const double kMargin = 1e-9;
  // What the first chunk alone must reach: with least = 8 and a rest of 6, a first chunk below
  // about 2 cannot make a site.
  double fwdNeeds = least - s.fwdRest - kMargin, revNeeds = least - s.revRest - kMargin;
  for (int j = 0; j < windows; j++) {
    uint16_t q0 = codes[j];
    double sf = 0 + f[q0], sr = 0 + r[q0];
    // Both strands must fall short before the window is dropped. With one chunk the sum is already
    // complete, so the test is left out.
    if (C > 1 && sf < fwdNeeds && sr < revNeeds) continue;
    for (int c = 1; c < C; c++) {
      uint16_t q = codes[j + s.at[c]];
      sf += f[(size_t)c * e + q];
      sr += r[(size_t)c * e + q];
    }
    if (sf >= least || sr >= least) return true;
  }
  return false;
}

// codes must hold len - k + 1 entries; the last window's last chunk reads exactly the final one,
// at len - k.
bool hasSiteAtLeast(const WindowScorer &s, const uint16_t *codes, int len, double least) {
  if (len < s.width) return false;
  int windows = len - s.width + 1;
  switch (s.chunks) {
    case 1: return anyWindow<1>(s, codes, windows, least);
    case 2: return anyWindow<2>(s, codes, windows, least);
    case 3: return anyWindow<3>(s, codes, windows, least);
    case 4: return anyWindow<4>(s, codes, windows, least);
    default: return anyWindow<5>(s, codes, windows, least);
  }
}

// Both strands' sums of a window in one pair, each lane added in chunk
// order as the other scans add them.
typedef double StrandPair __attribute__((vector_size(16)));

template <int C>
static inline StrandPair windowPair(const double *b, size_t e, const int *at, const uint16_t *codes) {
  StrandPair sum = {0, 0}, t;
  // memcpy because a pair inside the double array need not be 16-byte aligned. Lane 0 is the
  // forward strand, lane 1 the reverse.
  memcpy(&t, b + 2 * (size_t)codes[0], sizeof t);
  sum += t;
  for (int c = 1; c < C; c++) {
    memcpy(&t, b + 2 * ((size_t)c * e + codes[at[c]]), sizeof t);
    sum += t;
  }
  return sum;
}

static inline double larger(double a, double b) { return b > a ? b : a; }

// The largest of the sums, kept in four running maxima (two windows, two
// strands) so that no one chain of comparisons holds up the scan; the
// maximum of the same values whatever their order.
template <int C>
static double bestOf(const WindowScorer &s, const uint16_t *codes, int windows) {
  const double *b = s.both.data();
  size_t e = (size_t)s.entries;
  double m0 = -INFINITY, m1 = -INFINITY, m2 = -INFINITY, m3 = -INFINITY;
  int j = 0;
  for (; j + 1 < windows; j += 2) {
    StrandPair x = windowPair<C>(b, e, s.at, codes + j), y = windowPair<C>(b, e, s.at, codes + j + 1);
    m0 = larger(m0, x[0]);
    m1 = larger(m1, x[1]);
    m2 = larger(m2, y[0]);
    m3 = larger(m3, y[1]);
  }
  // An odd number of windows leaves one over after the pairs.
  if (j < windows) {
    StrandPair x = windowPair<C>(b, e, s.at, codes + j);
    m0 = larger(m0, x[0]);
    m1 = larger(m1, x[1]);
  }
  return larger(larger(m0, m1), larger(m2, m3));
}

double bestWindowScore(const WindowScorer &s, const uint16_t *codes, int len) {
  if (len < s.width) return -INFINITY;
  int windows = len - s.width + 1;
  switch (s.chunks) {
    case 1: return bestOf<1>(s, codes, windows);
    case 2: return bestOf<2>(s, codes, windows);
    case 3: return bestOf<3>(s, codes, windows);
    case 4: return bestOf<4>(s, codes, windows);
    default: return bestOf<5>(s, codes, windows);
  }
}

// Counts 10, 4, 6, 8 give at = 10, cg = 6 and total = 32, so 0.3125 for A and T and 0.1875 for C
// and G. The added ones keep the shares above zero even without any bases, so makeScorer can
// divide by them.
std::array<double, 4> symmetricBackground(const std::array<int64_t, 4> &counts) {
  double at = (double)(counts[0] + 1 + counts[3] + 1) / 2;
  double cg = (double)(counts[1] + 1 + counts[2] + 1) / 2;
  double total = 2 * at + 2 * cg;
  return {at / total, cg / total, cg / total, at / total};
}
