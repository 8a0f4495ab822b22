#include "motifcompare.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kernelset.h"
#include "threads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Columns with all their weight on two different bases are sqrt(2) apart and land in bin 0, equal
// columns in bin 200. (1,0,0,0) against (.5,.5,0,0) gives 1 - .7071 / 1.4142 = .5, bin 100. The
// clamp keeps rounding from producing a negative index.
static int similarityBin(const ProbColumn &q, const ProbColumn &t) {
  double d = 0;
  for (size_t b = 0; b < 4; b++) d += (q[b] - t[b]) * (q[b] - t[b]);
  double s = 1 - sqrt(d) / sqrt(2.0);
  return (int)lround(std::max(0.0, s) * kSimilaritySteps);
}

namespace {

// next[s + b] += d[s] * h[b] for every s with d[s] != 0 and b of [b0, b1),
// s by s (next of n + steps zeros): each sum of next grows in the order of
// s.
void addConvolution(const double *d, size_t n, const double *__restrict h, size_t b0, size_t b1,
                    double *__restrict next) {
  for (size_t s = 0; s < n; s++)
    if (d[s] != 0) {
      double x = d[s];
      double *__restrict to = next + s;
      for (size_t b = b0; b < b1; b++) to[b] += x * h[b];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The AVX2 kernels where the program runs them (see kernelset.h).
bool wideRegisters() { return activeKernels() == kAvx2Kernels; }

// addConvolution's sums into the same zeros, each output's terms added in
// the same order of s:
// 32 outputs at a time held in registers while s runs, the terms of h
// outside [b0, b1) read as zeros (a zero term adds +0, which leaves a sum
// of masses unchanged, as does a d[s] of 0).
constexpr size_t kBlock = 32;
__attribute__((target("avx2"))) void convolveWide(const double *d, size_t n, const double *h, size_t b0,
                                                  size_t b1, double *next, std::vector<double> &padded) {
  // Only d's terms with mass count, and only the outputs they reach (the
  // rest stay 0).
  size_t d0 = 0, d1 = n;
  while (d0 < d1 && d[d0] == 0) d0++;
  while (d1 > d0 && d[d1 - 1] == 0) d1--;
  if (d0 == d1 || b0 >= b1) return;
  padded.assign(b1 - b0 + 2 * kBlock, 0.0);
  std::copy(h + b0, h + b1, padded.begin() + kBlock);
  // h[j] is at[j] for j of (b0 - kBlock, b1 + kBlock).
  const double *at = padded.data() + kBlock - (std::ptrdiff_t)b0;
  size_t k = d0 + b0, end = d1 - 1 + b1;  // past the last output reached
  for (; k + kBlock <= end; k += kBlock) {
    __m256d acc[kBlock / 4];
    for (__m256d &x : acc) x = _mm256_setzero_pd();
    size_t sLo = std::max(d0, k + 1 > b1 ? k + 1 - b1 : 0);
    size_t sHi = std::min(d1, k + kBlock - b0);  // past the last
    for (size_t s = sLo; s < sHi; s++) {
      __m256d x = _mm256_set1_pd(d[s]);
      const double *from = at + (std::ptrdiff_t)k - (std::ptrdiff_t)s;
      for (size_t v = 0; v < kBlock / 4; v++)
        acc[v] = _mm256_add_pd(acc[v], _mm256_mul_pd(x, _mm256_loadu_pd(from + 4 * v)));
    }
    for (size_t v = 0; v < kBlock / 4; v++) _mm256_storeu_pd(next + k + 4 * v, acc[v]);
  }
  for (; k < end; k++) {
    double sum = 0;
    for (size_t s = std::max(d0, k + 1 > b1 ? k + 1 - b1 : 0); s < d1 && s + b0 <= k; s++)
      sum += d[s] * at[(std::ptrdiff_t)(k - s)];
    next[k] = sum;
  }
}
#endif

// Bins k of [a, e) of prev convolved with a histogram h of mass in [lo,
// hi] (h[x] readable as 0 for x of [lo - 32, hi + 32)), prev's mass being
// in bins [p0, p1): each the sum over s of prev[s] * h[k - s], the terms
// with mass in the same order as addConvolution adds them (a term of no
// mass adds +0, so the terms outside both ranges are left out). 32 outputs
// at a time in registers, then one at a time.
__attribute__((always_inline)) inline void convolveRangeBody(const double *prev, size_t p0, size_t p1,
                                                             const double *h, size_t lo, size_t hi, size_t a,
                                                             size_t e, double *out) {
  constexpr size_t kOut = 32;
  size_t k = a;
  for (; k + kOut <= e; k += kOut) {
    double acc[kOut] = {};
    size_t sLo = std::max(p0, k > hi ? k - hi : 0);
    size_t sHi = k + kOut > lo ? std::min(p1, k + kOut - lo) : 0;  // past the last term
    for (size_t s = sLo; s < sHi; s++) {
      double x = prev[s];
      const double *from = h + (std::ptrdiff_t)k - (std::ptrdiff_t)s;
      for (size_t v = 0; v < kOut; v++) acc[v] += x * from[v];
    }
    for (size_t v = 0; v < kOut; v++) out[k + v] = acc[v];
  }
  for (; k < e; k++) {
    double sum = 0;
    for (size_t s = std::max(p0, k > hi ? k - hi : 0); s < p1 && s + lo <= k; s++) sum += prev[s] * h[k - s];
    out[k] = sum;
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void convolveRangeWide(const double *prev, size_t p0, size_t p1, const double *h,
                                                       size_t lo, size_t hi, size_t a, size_t e, double *out) {
  convolveRangeBody(prev, p0, p1, h, lo, hi, a, e, out);
}
#endif

void convolveRange(const double *prev, size_t p0, size_t p1, const double *h, size_t lo, size_t hi, size_t a,
                   size_t e, double *out) {
#if defined(__x86_64__) || defined(__i386__)
  if (wideRegisters()) return convolveRangeWide(prev, p0, p1, h, lo, hi, a, e, out);
#endif
  convolveRangeBody(prev, p0, p1, h, lo, hi, a, e, out);
}

// Doubles handed out in blocks big enough to be mapped apart from the heap,
// kept from query to query: a thread's first queries then grow no heap
// (which locks the whole process's memory map, the other threads waiting).
struct DoublePool {
  static constexpr size_t kBlock = 1 << 16;
  std::vector<std::unique_ptr<double[]>> blocks;
  std::vector<size_t> sizes;
  size_t block = 0, used = 0;

  void reset() { block = used = 0; }
  // A first block of n doubles (pages are mapped only when first written).
  void reserve(size_t n) {
    if (!blocks.empty() || n == 0) return;
    blocks.emplace_back(new double[n]);
    sizes.push_back(n);
  }
  double *take(size_t n) {
    while (block < blocks.size() && used + n > sizes[block]) block++, used = 0;
    if (block == blocks.size()) {
      size_t size = std::max(n, kBlock);
      blocks.emplace_back(new double[size]);
      sizes.push_back(size);
      used = 0;
    }
    double *at = blocks[block].get() + used;
    used += n;
    return at;
  }
};

// A run's upper tail: v[s] for s < n, 0 above.
struct Tail {
  const double *v;
  size_t n;
  double at(size_t s) const { return s < n ? v[s] : 0.0; }
};

// Per column of h (bins 0 .. steps), its first and last bin with any mass.
void massRanges(const std::vector<std::vector<double>> &h, int steps, std::vector<size_t> *low,
                std::vector<size_t> *high) {
  size_t w = h.size();
  low->assign(w, 0);
  high->assign(w, 0);
  for (size_t j = 0; j < w; j++) {
    size_t b = 0, e = (size_t)steps;
    while (b < e && h[j][b] == 0) b++;
    while (e > b && h[j][e] == 0) e--;
    (*low)[j] = b;
    (*high)[j] = e;
  }
}

// Upper tails of the null distribution of a run of query columns:
// tail[i][L - 1][s] = P(sum over columns i .. i + L - 1 >= s), each run
// made when first asked for (a pass from column i grows one column at a
// time, in the same order of sums whichever runs are asked for).
struct NullTails {
  const std::vector<std::vector<double>> *hist = nullptr;
  std::vector<size_t> low, high;          // per column, its first and last bin with any mass
  int steps = kSimilaritySteps;          // bins of a column: 0 .. steps
  bool plain = false;                    // addConvolution alone, what the fast ones are checked by
  std::vector<std::vector<Tail>> tail;  // [first][L - 1], as far as made
  DoublePool pool;                        // their values
  std::vector<std::vector<double>> dist;  // per first column, the distribution of its longest run so far
  std::vector<double> next, padded;

  void init(const std::vector<std::vector<double>> &h, int columnSteps) {
    hist = &h;
    steps = columnSteps;
    size_t w = h.size();
    massRanges(h, steps, &low, &high);
    pool.reset();
    if (tail.size() < w) tail.resize(w);
    if (dist.size() < w) dist.resize(w);
    // Room for the longest runs at once, so that they grow in place.
    next.reserve(1 + w * (size_t)steps);
    for (size_t j = 0; j < w; j++) {
      tail[j].clear();
      tail[j].reserve(w - j);
      dist[j].reserve(1 + (w - j) * (size_t)steps);
      dist[j].assign(1, 1.0);
    }
  }
  Tail run(int first, int len) {
    const std::vector<Tail> &t = tail[(size_t)first];
    if (t.size() >= (size_t)len) return t[(size_t)len - 1];
    return grow(first, len);
  }
  __attribute__((noinline)) Tail grow(int first, int len) {
    std::vector<Tail> &t = tail[(size_t)first];
    std::vector<double> &d = dist[(size_t)first];
    while (t.size() < (size_t)len) {
      size_t j = (size_t)first + t.size();
      next.assign(d.size() + (size_t)steps, 0.0);
      const double *h = (*hist)[j].data();
      // A bin without mass adds +0 (masses are never negative), so the sums
      // are those of the bins with mass alone, and the loop runs in vector
      // steps.
#if defined(__x86_64__) || defined(__i386__)
      if (!plain && wideRegisters())
        convolveWide(d.data(), d.size(), h, low[j], high[j] + 1, next.data(), padded);
      else
#endif
        addConvolution(d.data(), d.size(), h, low[j], high[j] + 1, next.data());
      d.swap(next);
      double *up = pool.take(d.size() + 1);
      up[d.size()] = 0;
      for (size_t s = d.size(); s-- > 0;) up[s] = up[s + 1] + d[s];
      t.push_back({up, d.size() + 1});
    }
    return t[(size_t)len - 1];
  }
  double p(int first, int len, int score) { return score < 0 ? 1.0 : run(first, len).at((size_t)score); }
};

// NullTails' exact tails made from the top down, only as far down as a
// p-value asked for needs: the tail at s sums the distribution's bins from
// the top to s, and each bin is the sum, in the order of the previous run's
// bins, of their products with the column's histogram, so a bin made later
// or alone is the same number. A bin of run L at s needs those of run L - 1
// from s - (the column's highest bin with mass) up.
struct TopTails {
  struct Run {
    // d[s] and up[s] = its tail, made for s >= from and left unset below.
    double *d = nullptr, *up = nullptr;
    size_t size = 0, from = 0;  // the distribution's bins: 1 + L * steps
    size_t bottom = 0, top = 0;  // its bins that can hold mass: the sums of its columns' lowest and highest
  };
  const std::vector<std::vector<double>> *hist = nullptr;
  std::vector<size_t> low, high;          // per column, its first and last bin with any mass
  std::vector<double *> padded;           // per column, its histogram between kPad zeros
  DoublePool pool;
  std::vector<std::vector<Run>> runs;     // [first][L - 1]
  std::vector<double> one{1.0};           // the run of no columns
  static constexpr size_t kPad = 32;

  void init(const std::vector<std::vector<double>> &h) {
    hist = &h;
    size_t w = h.size();
    massRanges(h, kSimilaritySteps, &low, &high);
    pool.reset();
    padded.resize(w);
    for (size_t j = 0; j < w; j++) {
      size_t b = low[j], e = high[j];
      double *p = padded[j] = pool.take((size_t)kSimilaritySteps + 1 + 2 * kPad);
      std::fill(p, p + kSimilaritySteps + 1 + 2 * kPad, 0.0);
      std::copy(h[j].begin() + (std::ptrdiff_t)b, h[j].begin() + (std::ptrdiff_t)e + 1, p + kPad + b);
    }
    if (runs.size() < w) runs.resize(w);
    for (size_t f = 0; f < w; f++) {
      std::vector<Run> &r = runs[f];
      if (r.size() < w - f) r.resize(w - f);
      for (size_t l = 0; l < w - f; l++) {
        r[l].bottom = (l ? r[l - 1].bottom : 0) + low[f + l];
        r[l].top = (l ? r[l - 1].top : 0) + high[f + l];
        r[l].size = 1 + (l + 1) * (size_t)kSimilaritySteps;
        r[l].from = r[l].size;
        r[l].d = r[l].up = nullptr;
      }
    }
  }
  // Run (first, len)'s bins and tail made down to at least a.
  void extend(size_t first, size_t len, size_t a) {
    Run &r = runs[first][len - 1];
    if (a >= r.from) return;
    size_t j = first + len - 1;
    const double *prev;
    size_t p0 = 0, p1 = 1;
    if (len == 1) {
      prev = one.data();
    } else {
      extend(first, len - 1, a > high[j] ? a - high[j] : 0);
      const Run &p = runs[first][len - 2];
      prev = p.d;
      p0 = p.bottom;
      p1 = p.top + 1;
    }
    if (!r.d) {
      r.d = pool.take(r.size);
      r.up = pool.take(r.size + 1);
      r.up[r.size] = 0;
    }
    convolveRange(prev, p0, p1, padded[j] + kPad, low[j], high[j], a, r.from, r.d);
    for (size_t s = r.from; s-- > a;) r.up[s] = r.up[s + 1] + r.d[s];
    r.from = a;
  }
  double p(int first, int len, int score) {
    if (score < 0) return 1.0;
    const Run &r = runs[(size_t)first][(size_t)len - 1];
    if ((size_t)score >= r.size) return 0.0;  // above the highest sum
    extend((size_t)first, (size_t)len, (size_t)score);
    return r.up[(size_t)score];
  }
};

// 1 - (1 - p)^n, without the loss of a small p in 1 - p.
double corrected(double p, int tried) { return -expm1((double)tried * log1p(-std::min(p, 1.0))); }

// One alignment of the query with a known motif.
struct Placement {
  int strand, offset, first, len, score;
};

// Every alignment of a query of w columns with a known motif of wt, in the
// order the comparison tries them: strand, then offset. bin(strand, i, c)
// is query column i's bin against column c of that strand.
template <class Bin>
void placements(Bin bin, int w, int wt, std::vector<Placement> *all) {
  int minOverlap = std::min({kMinOverlap, w, wt});
  for (int strand = 0; strand < 2; strand++)
    for (int offset = minOverlap - w; offset <= wt - minOverlap; offset++) {
      int first = std::max(0, -offset), last = std::min(w, wt - offset);
      int len = last - first;
      if (len < minOverlap) continue;
      int score = 0;
      for (int i = first; i < last; i++) score += bin(strand, i, i + offset);
      all->push_back({strand, offset, first, len, score});
    }
}

// The best alignment among all[0..n) by its p-value, the first of equal
// ones in their order. With lower bounds, the alignments are taken from the
// smallest bound up, and those whose bound is above the best p-value so far
// are never computed: their p-values are larger still.
template <class Tails>
MotifMatch bestOf(const Placement *all, size_t n, const double *lower, Tails &exact, int target,
                  size_t known) {
  MotifMatch best;
  best.target = target;
  std::vector<size_t> order(n);
  for (size_t k = 0; k < n; k++) order[k] = k;
  if (lower)
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return lower[x] < lower[y]; });
  double bestP = 2;
  size_t at = n;
  for (size_t k : order) {
    if (lower && lower[k] > bestP) break;
    const Placement &a = all[k];
    double p = exact.p(a.first, a.len, a.score);
    if (p < bestP || (p == bestP && k < at)) {
      bestP = p;
      at = k;
    }
  }
  if (at < n) {
    const Placement &a = all[at];
    best.offset = a.offset;
    best.reverse = a.strand == 1;
    best.overlap = a.len;
    best.similarity = (double)a.score / kSimilaritySteps / a.len;
  }
  best.pvalue = corrected(bestP, (int)n);
  best.evalue = best.pvalue * (double)known;
  return best;
}

// Column similarities binned this much coarser make the lower bound: a sum
// of coarse bins c = floor(b / kCoarse) that reaches ceil(s / kCoarse) has
// fine bins summing to s or more, so its tail is at most the fine one's.
constexpr int kCoarse = 4;
constexpr int kCoarseSteps = kSimilaritySteps / kCoarse + 1;
// A bound this close to a p-value is not trusted to rule it out: the two
// tails add the same masses in other orders.
constexpr double kBoundSlack = 1e-9;

// The query's bins against every column of every strand, and its null
// histogram: per query column, its similarities with every column.
void binQuery(const std::vector<ProbColumn> &q, const std::vector<std::vector<ProbColumn>> &strands,
              size_t columns, std::vector<std::vector<std::vector<int>>> *bins,
              std::vector<std::vector<double>> *hist) {
  size_t w = q.size();
  bins->assign(strands.size(), {});
  hist->assign(w, std::vector<double>(kSimilaritySteps + 1, 0.0));
  for (size_t k = 0; k < strands.size(); k++) {
    (*bins)[k].assign(w, std::vector<int>(strands[k].size()));
    for (size_t i = 0; i < w; i++)
      for (size_t c = 0; c < strands[k].size(); c++) {
        int b = similarityBin(q[i], strands[k][c]);
        (*bins)[k][i][c] = b;
        (*hist)[i][(size_t)b] += 1.0 / (double)columns;
      }
  }
}

// Probabilities scaled so that a column distance's root is steps times the
// distance over sqrt(2), what the bin is read from.
const double kRootScale = kSimilaritySteps / sqrt(2.0);

// The database's columns, base by base, for the inner loop of the binning
// (allocated unset: the threads that fill them map their pages).
struct FlatColumns {
  std::unique_ptr<double[]> base[4];
  std::unique_ptr<float[]> single[4];  // the same times kRootScale, in single precision
  bool unit = true;                    // every probability of [0, 1]
  size_t columns = 0;
  std::unique_ptr<double[]> repeated;  // [n]: 1 / columns added n times, from 0
};

// The known motifs of one width, laid out so that an alignment's score is
// read for all of them at once: column j of every strand side by side, lane
// k the forward strand of the group's k-th motif and lane K + k its reverse
// (K motifs), at flat column base + j * lanes + lane.
struct WidthGroup {
  int width = 0;
  size_t base = 0;
  size_t lanes = 0;
  std::vector<int> motifs;  // database indices, in database order
};

// The database as the comparison reads it: its motifs in width groups (the
// histograms count every column whatever the order, so the order is free).
struct LaidOutDatabase {
  FlatColumns flat;
  std::vector<WidthGroup> groups;
  std::vector<int> groupOf, laneOf;  // per known motif
  std::vector<char> groupUnit;       // per group, whether its probabilities are of [0, 1]
};

// The groups and their places; the columns are filled by fillGroup and
// fillRepeated, which may run on several threads at once.
LaidOutDatabase planLayout(const std::vector<MotifMatrix> &known) {
  LaidOutDatabase d;
  std::vector<int> byWidth((size_t)known.size());
  for (size_t t = 0; t < known.size(); t++) byWidth[t] = (int)t;
  std::stable_sort(byWidth.begin(), byWidth.end(),
                   [&](int x, int y) { return known[(size_t)x].cols.size() < known[(size_t)y].cols.size(); });
  d.groupOf.assign(known.size(), -1);
  d.laneOf.assign(known.size(), -1);
  size_t columns = 0;
  for (int t : byWidth) {
    int wt = (int)known[(size_t)t].cols.size();
    if (wt == 0) continue;  // nothing to align
    if (d.groups.empty() || d.groups.back().width != wt) d.groups.push_back({wt, 0, 0, {}});
    d.groupOf[(size_t)t] = (int)d.groups.size() - 1;
    d.laneOf[(size_t)t] = (int)d.groups.back().motifs.size();
    d.groups.back().motifs.push_back(t);
  }
  for (WidthGroup &g : d.groups) {
    g.base = columns;
    g.lanes = 2 * g.motifs.size();
    columns += g.lanes * (size_t)g.width;
  }
  FlatColumns &f = d.flat;
  for (size_t b = 0; b < 4; b++) {
    f.base[b].reset(new double[columns]);
    f.single[b].reset(new float[columns]);
  }
  f.repeated.reset(new double[columns + 1]);
  f.columns = columns;
  d.groupUnit.assign(d.groups.size(), 1);
  return d;
}

void fillGroup(LaidOutDatabase &d, const std::vector<MotifMatrix> &known, size_t group) {
  const WidthGroup &g = d.groups[group];
  FlatColumns &f = d.flat;
  size_t k = g.motifs.size(), wt = (size_t)g.width, at = g.base;
  bool unit = true;
  for (size_t j = 0; j < wt; j++) {
    // The forward strands' column j, then the reverse strands' (column
    // wt - 1 - j complemented).
    for (size_t m = 0; m < k; m++, at++) {
      const ProbColumn &c = known[(size_t)g.motifs[m]].cols[j];
      for (size_t b = 0; b < 4; b++) {
        f.base[b][at] = c[b];
        f.single[b][at] = (float)(c[b] * kRootScale);
        unit &= c[b] >= 0 && c[b] <= 1;
      }
    }
    for (size_t m = 0; m < k; m++, at++) {
      const ProbColumn &c = known[(size_t)g.motifs[m]].cols[wt - 1 - j];
      for (size_t b = 0; b < 4; b++) {
        f.base[b][at] = c[3 - b];
        f.single[b][at] = (float)(c[3 - b] * kRootScale);
      }
    }
  }
  d.groupUnit[group] = unit;  // a reverse strand holds the same probabilities
}

void fillRepeated(FlatColumns &f) {
  double mass = f.columns ? 1.0 / (double)f.columns : 0, sum = 0;
  for (size_t n = 0; n <= f.columns; n++) {
    f.repeated[n] = sum;
    sum += mass;
  }
}

// One similarity bin by the arithmetic of similarityBin: lround of a value
// at least 0 as its whole part and one more from a half (the part after the
// point is exact).
inline uint8_t exactBin(double q0, double q1, double q2, double q3, double a, double c, double g, double t) {
  double x0 = q0 - a, x1 = q1 - c, x2 = q2 - g, x3 = q3 - t;
  double d = x0 * x0;
  d += x1 * x1;
  d += x2 * x2;
  d += x3 * x3;
  double s = 1 - sqrt(d) / sqrt(2.0);
  double v = (s > 0 ? s : 0.0) * kSimilaritySteps;
  int whole = (int)v;
  return (uint8_t)(whole + (v - whole >= 0.5));
}

// The bins are those of exactBin, made faster from an estimate: the squared
// distance d as exactBin sums it, then in single precision u = max(0, steps
// - sqrt(d) * steps / sqrt(2)) + 1/2, whose error against exactBin's value
// (plus 1/2) is below 6e-5 (three roundings of 2^-24 relative to a value of
// at most steps, two of half an ulp of 256). The bin, floor of that value,
// is floor(u) whenever u is further than kBinDoubt from a whole number;
// columns nearer (about 1 in 500), or not finite, are binned by exactBin.
constexpr float kBinDoubt = 1.0f / 1024;
constexpr size_t kBinsPad = 32;

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline __m256d squaredWide(__m256d v0, __m256d v1, __m256d v2, __m256d v3,
                                                          const double *A, const double *C, const double *G,
                                                          const double *T, size_t at) {
  __m256d x0 = _mm256_sub_pd(v0, _mm256_loadu_pd(A + at)), x1 = _mm256_sub_pd(v1, _mm256_loadu_pd(C + at));
  __m256d x2 = _mm256_sub_pd(v2, _mm256_loadu_pd(G + at)), x3 = _mm256_sub_pd(v3, _mm256_loadu_pd(T + at));
  __m256d d = _mm256_mul_pd(x0, x0);
  d = _mm256_add_pd(d, _mm256_mul_pd(x1, x1));
  d = _mm256_add_pd(d, _mm256_mul_pd(x2, x2));
  return _mm256_add_pd(d, _mm256_mul_pd(x3, x3));
}

// Query column q's bins of known columns c .. c + 8 into out, from their
// squared distances d in single precision: floor(u) of the estimate, and
// exactBin from the columns A, C, G, T where u is in doubt.
__attribute__((target("avx2"))) inline void binEight(__m256 d, const double *q, const double *A, const double *C,
                                                    const double *G, const double *T, size_t c, uint8_t *out) {
  const __m256 steps = _mm256_set1_ps((float)kSimilaritySteps),
               scale = _mm256_set1_ps((float)(kSimilaritySteps / sqrt(2.0))), zero = _mm256_setzero_ps(),
               half = _mm256_set1_ps(0.5f), low = _mm256_set1_ps(kBinDoubt), high = _mm256_set1_ps(1 - kBinDoubt);
  __m256 u = _mm256_sub_ps(steps, _mm256_mul_ps(_mm256_sqrt_ps(d), scale));
  u = _mm256_add_ps(_mm256_max_ps(u, zero), half);
  __m256i whole = _mm256_cvttps_epi32(u);
  __m256 part = _mm256_sub_ps(u, _mm256_cvtepi32_ps(whole));
  int doubt = _mm256_movemask_ps(
      _mm256_or_ps(_mm256_cmp_ps(part, low, _CMP_NGE_UQ), _mm256_cmp_ps(part, high, _CMP_NLE_UQ)));
  // The low byte of each bin (at most kSimilaritySteps), in order.
  __m256i bytes = _mm256_shuffle_epi8(whole, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                              -1, -1, -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1,
                                                              -1, -1, -1, -1, -1, -1));
  uint32_t lo = (uint32_t)_mm256_cvtsi256_si32(bytes), hi = (uint32_t)_mm256_extract_epi32(bytes, 4);
  memcpy(out + c, &lo, 4);
  memcpy(out + c + 4, &hi, 4);
  if (doubt)
    for (size_t k = 0; k < 8; k++)
      if (doubt >> k & 1) out[c + k] = exactBin(q[0], q[1], q[2], q[3], A[c + k], C[c + k], G[c + k], T[c + k]);
}

// Query column q's bins against known columns c of [0, n) from `from` on, in
// steps of eight; returns where it stopped. The same operations as the two
// at a time below, in wider registers, where the processor has them.
__attribute__((target("avx2"))) size_t binColumnsWide(const double *q, const double *A, const double *C,
                                                      const double *G, const double *T, size_t from, size_t n,
                                                      uint8_t *out) {
  const __m256d v0 = _mm256_set1_pd(q[0]), v1 = _mm256_set1_pd(q[1]), v2 = _mm256_set1_pd(q[2]),
                v3 = _mm256_set1_pd(q[3]);
  size_t c = from;
  for (; c + 8 <= n; c += 8) {
    __m256 d = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(squaredWide(v0, v1, v2, v3, A, C, G, T, c))),
                                    _mm256_cvtpd_ps(squaredWide(v0, v1, v2, v3, A, C, G, T, c + 4)), 1);
    binEight(d, q, A, C, G, T, c, out);
  }
  return c;
}

// binColumnsWide's bins from probabilities of [0, 1] in single precision,
// sixteen columns at a time, then eight, from coordinates scaled by
// kRootScale (at most 141.5), so the root r is steps times the distance
// over sqrt(2) and u = max(0, steps - r) the value whose nearest whole
// number is the bin. Its error stays within the bound: each scaled
// coordinate is off by at most 8.5e-6 (its rounding), each difference by
// 2.6e-5 (two of them and its own rounding), so the length of the
// difference vector by 5.2e-5 (the triangle inequality); the roundings of
// its squares and sums add 5e-5 at most (a relative 2.4e-7 of at most
// 200), the root's rounding 1.2e-5, the scale's own rounding and the
// subtraction 2.5e-5. So u is off by less than 1.4e-4, and a u further than
// kBinDoubt from a half is binned right; nearer, the column is binned by
// exactBin. (Probabilities of [0, 1] keep every value finite.)
__attribute__((target("avx2"))) inline __m256 squaredSingle(__m256 v0, __m256 v1, __m256 v2, __m256 v3,
                                                           const float *A, const float *C, const float *G,
                                                           const float *T, size_t c) {
  __m256 x0 = _mm256_sub_ps(v0, _mm256_loadu_ps(A + c)), x1 = _mm256_sub_ps(v1, _mm256_loadu_ps(C + c));
  __m256 x2 = _mm256_sub_ps(v2, _mm256_loadu_ps(G + c)), x3 = _mm256_sub_ps(v3, _mm256_loadu_ps(T + c));
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x0, x0), _mm256_mul_ps(x1, x1)),
                       _mm256_add_ps(_mm256_mul_ps(x2, x2), _mm256_mul_ps(x3, x3)));
}

// The bins (nearest whole numbers of u) of squared scaled distances d, and
// which lanes are in doubt.
__attribute__((target("avx2"))) inline __m256i binsEstimated(__m256 d, int *doubt) {
  const __m256 steps = _mm256_set1_ps((float)kSimilaritySteps), zero = _mm256_setzero_ps(),
               sign = _mm256_set1_ps(-0.0f), edge = _mm256_set1_ps(0.5f - kBinDoubt);
  __m256 r = _mm256_sqrt_ps(d);
  __m256 u = _mm256_max_ps(_mm256_sub_ps(steps, r), zero);
  __m256i nearest = _mm256_cvtps_epi32(u);
  __m256 off = _mm256_andnot_ps(sign, _mm256_sub_ps(u, _mm256_cvtepi32_ps(nearest)));
  // Not (off <= edge): also true of NaN.
  *doubt = _mm256_movemask_ps(_mm256_cmp_ps(off, edge, _CMP_NLE_UQ));
  return nearest;
}

__attribute__((target("avx2"))) size_t binColumnsSingle(const double *q, const FlatColumns &f, size_t n,
                                                        uint8_t *out) {
  const float *A = f.single[0].get(), *C = f.single[1].get(), *G = f.single[2].get(), *T = f.single[3].get();
  const double *dA = f.base[0].get(), *dC = f.base[1].get(), *dG = f.base[2].get(), *dT = f.base[3].get();
  const __m256 v0 = _mm256_set1_ps((float)(q[0] * kRootScale)), v1 = _mm256_set1_ps((float)(q[1] * kRootScale)),
               v2 = _mm256_set1_ps((float)(q[2] * kRootScale)), v3 = _mm256_set1_ps((float)(q[3] * kRootScale));
  // Bins of whole parts a (columns c ..) and b (c + 8 ..) in order: packed
  // to 16 and 8 bits within each half of the register, then the halves'
  // words put side by side.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t c = 0;
  for (; c + 16 <= n; c += 16) {
    int da, db;
    __m256i a = binsEstimated(squaredSingle(v0, v1, v2, v3, A, C, G, T, c), &da);
    __m256i b = binsEstimated(squaredSingle(v0, v1, v2, v3, A, C, G, T, c + 8), &db);
    __m256i words = _mm256_packs_epi32(a, b);  // a0-3 b0-3 | a4-7 b4-7
    __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
    _mm_storeu_si128((__m128i *)(out + c), _mm256_castsi256_si128(bytes));
    if (int doubt = da | db << 8)
      for (size_t k = 0; k < 16; k++)
        if (doubt >> k & 1) out[c + k] = exactBin(q[0], q[1], q[2], q[3], dA[c + k], dC[c + k], dG[c + k], dT[c + k]);
  }
  for (; c + 8 <= n; c += 8) {
    int doubt;
    __m256i whole = binsEstimated(squaredSingle(v0, v1, v2, v3, A, C, G, T, c), &doubt);
    alignas(32) int32_t bin[8];
    _mm256_store_si256((__m256i *)bin, whole);
    for (size_t k = 0; k < 8; k++)
      out[c + k] = doubt >> k & 1 ? exactBin(q[0], q[1], q[2], q[3], dA[c + k], dC[c + k], dG[c + k], dT[c + k])
                                  : (uint8_t)bin[k];
  }
  return c;
}

#endif

// binQuery's bins and histogram, bins[i * columns + c] for column c of the
// flat columns (and kBinsPad bytes after, for reads in whole registers);
// each bin's mass added as often.
void binQueryFlat(const std::vector<ProbColumn> &q, const FlatColumns &f, std::vector<uint8_t> *bins,
                  std::vector<std::vector<double>> *hist) {
  size_t w = q.size(), n = f.columns;
  bins->resize(w * n + kBinsPad);
  hist->resize(w);
  for (std::vector<double> &h : *hist) h.assign(kSimilaritySteps + 1, 0.0);
  const double *A = f.base[0].get(), *C = f.base[1].get(), *G = f.base[2].get(), *T = f.base[3].get();
  for (size_t i = 0; i < w; i++) {
    uint8_t *out = bins->data() + i * n;
    const double q0 = q[i][0], q1 = q[i][1], q2 = q[i][2], q3 = q[i][3];
    size_t c = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (wideRegisters()) {
      bool unit = f.unit;
      for (double x : q[i]) unit = unit && x >= 0 && x <= 1;
      c = unit ? binColumnsSingle(q[i].data(), f, n, out) : binColumnsWide(q[i].data(), A, C, G, T, 0, n, out);
    }
#endif
#if defined(__SSE2__)
    const __m128d v0 = _mm_set1_pd(q0), v1 = _mm_set1_pd(q1), v2 = _mm_set1_pd(q2), v3 = _mm_set1_pd(q3);
    const __m128 steps = _mm_set1_ps((float)kSimilaritySteps),
                 scale = _mm_set1_ps((float)(kSimilaritySteps / sqrt(2.0))), zero = _mm_setzero_ps(),
                 half = _mm_set1_ps(0.5f), low = _mm_set1_ps(kBinDoubt), high = _mm_set1_ps(1 - kBinDoubt);
    auto squared = [&](size_t at) {
      __m128d x0 = _mm_sub_pd(v0, _mm_loadu_pd(A + at)), x1 = _mm_sub_pd(v1, _mm_loadu_pd(C + at));
      __m128d x2 = _mm_sub_pd(v2, _mm_loadu_pd(G + at)), x3 = _mm_sub_pd(v3, _mm_loadu_pd(T + at));
      __m128d d = _mm_mul_pd(x0, x0);
      d = _mm_add_pd(d, _mm_mul_pd(x1, x1));
      d = _mm_add_pd(d, _mm_mul_pd(x2, x2));
      return _mm_add_pd(d, _mm_mul_pd(x3, x3));
    };
    for (; c + 4 <= n; c += 4) {
      __m128 d = _mm_movelh_ps(_mm_cvtpd_ps(squared(c)), _mm_cvtpd_ps(squared(c + 2)));
      __m128 u = _mm_sub_ps(steps, _mm_mul_ps(_mm_sqrt_ps(d), scale));
      u = _mm_add_ps(_mm_max_ps(u, zero), half);
      __m128i whole = _mm_cvttps_epi32(u);
      __m128 part = _mm_sub_ps(u, _mm_cvtepi32_ps(whole));
      // Not (low <= part <= high): also true of NaN.
      int doubt = _mm_movemask_ps(_mm_or_ps(_mm_cmpnge_ps(part, low), _mm_cmpnle_ps(part, high)));
      alignas(16) int32_t b[4];
      _mm_store_si128((__m128i *)b, whole);
      for (size_t k = 0; k < 4; k++)
        out[c + k] = doubt >> k & 1 ? exactBin(q0, q1, q2, q3, A[c + k], C[c + k], G[c + k], T[c + k])
                                    : (uint8_t)b[k];
    }
#endif
    for (; c < n; c++) out[c] = exactBin(q0, q1, q2, q3, A[c], C[c], G[c], T[c]);
    // Four counts taking turns, so the same bin twice in a row does not wait.
    uint32_t count[4][kSimilaritySteps + 1] = {};
    size_t k = 0;
    // Eight bins read at once and taken apart in registers.
    for (; k + 8 <= n; k += 8) {
      uint64_t x;
      memcpy(&x, out + k, 8);
      count[0][x & 0xff]++;
      count[1][x >> 8 & 0xff]++;
      count[2][x >> 16 & 0xff]++;
      count[3][x >> 24 & 0xff]++;
      count[0][x >> 32 & 0xff]++;
      count[1][x >> 40 & 0xff]++;
      count[2][x >> 48 & 0xff]++;
      count[3][x >> 56]++;
    }
    for (; k < n; k++) count[0][out[k]]++;
    std::vector<double> &h = (*hist)[i];
    for (size_t b = 0; b <= (size_t)kSimilaritySteps; b++)
      h[b] = f.repeated[count[0][b] + count[1][b] + count[2][b] + count[3][b]];
  }
}

std::vector<std::vector<ProbColumn>> bothStrands(const std::vector<MotifMatrix> &known, size_t *columns) {
  std::vector<std::vector<ProbColumn>> strands;
  for (const MotifMatrix &m : known) {
    strands.push_back(m.cols);
    strands.push_back(reverseColumns(m.cols));
  }
  *columns = 0;
  for (const std::vector<ProbColumn> &s : strands) *columns += s.size();
  return strands;
}

bool byE(const MotifMatch &a, const MotifMatch &b) { return a.evalue < b.evalue; }

// Each motif m of group g's least tail of the coarse null over its
// alignments with a query of w columns, into least[m] (the bound before its
// margin), from the rows of bins (row i query column i's). The tail falls
// as the score rises, so over the offsets that cover the same query columns
// (the same run of the null), on either strand, the highest score alone
// counts. At one offset every lane sums the same rows at the same columns:
// the sums run over a row of lanes at a time, in sums of type Sum (16 bits
// while they cannot pass 65535).
template <class Sum>
__attribute__((always_inline)) inline void groupBoundsBody(const uint8_t *bins, size_t n, int w, const WidthGroup &g,
                                                           NullTails &coarse, Sum *acc, Sum *best, double *least) {
  int wt = g.width, minOverlap = std::min({kMinOverlap, w, wt});
  int oMin = minOverlap - w, oMax = wt - minOverlap;
  size_t k = g.motifs.size(), lanes = g.lanes;
  for (size_t m = 0; m < k; m++) least[m] = 2.0;
  for (int o = oMin; o <= oMax;) {
    int first = std::max(0, -o), len = std::min(w, wt - o) - first;
    int end = o + 1;  // past the offsets of the same columns
    while (end <= oMax && std::max(0, -end) == first && std::min(w, wt - end) - first == len) end++;
    for (size_t m = 0; m < k; m++) best[m] = 0;
    for (int x = o; x < end; x++) {
      for (size_t l = 0; l < lanes; l++) acc[l] = 0;
      // Row i, column i + x of the strand.
      const uint8_t *row = bins + (size_t)first * n + g.base + (size_t)(first + x) * lanes;
      for (int i = 0; i < len; i++, row += n + lanes)
        for (size_t l = 0; l < lanes; l++) acc[l] = (Sum)(acc[l] + row[l]);
      for (size_t m = 0; m < k; m++) {
        Sum s = acc[m] > acc[k + m] ? acc[m] : acc[k + m];
        best[m] = best[m] > s ? best[m] : s;
      }
    }
    Tail tail = coarse.run(first, len);
    for (size_t m = 0; m < k; m++) {
      double p = tail.at(((size_t)best[m] + kCoarse - 1) / kCoarse);
      least[m] = std::min(least[m], p);
    }
    o = end;
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void groupBoundsWide(const uint8_t *bins, size_t n, int w, const WidthGroup &g,
                                                     NullTails &coarse, uint16_t *acc, uint16_t *best,
                                                     double *least) {
  groupBoundsBody(bins, n, w, g, coarse, acc, best, least);
}
#endif

void groupBounds(const uint8_t *bins, size_t n, int w, const WidthGroup &g, NullTails &coarse,
                 std::vector<uint16_t> *acc16, std::vector<uint32_t> *acc32, double *least) {
  if ((long)std::min(w, g.width) * kSimilaritySteps > 65535) {
    acc32->resize(2 * g.lanes);
    return groupBoundsBody(bins, n, w, g, coarse, acc32->data(), acc32->data() + g.lanes, least);
  }
  acc16->resize(2 * g.lanes);
#if defined(__x86_64__) || defined(__i386__)
  if (wideRegisters()) return groupBoundsWide(bins, n, w, g, coarse, acc16->data(), acc16->data() + g.lanes, least);
#endif
  groupBoundsBody(bins, n, w, g, coarse, acc16->data(), acc16->data() + g.lanes, least);
}

// What one thread keeps from query to query.
struct Workspace {
  std::vector<uint8_t> bins;
  std::vector<std::vector<double>> hist, coarseHist;
  std::vector<uint16_t> acc16;
  std::vector<uint32_t> acc32;
  std::vector<double> groupLeast;
  std::vector<double> least;       // per known motif, the least lower bound of its alignments' p-values
  std::vector<int> placementCount;  // per known motif
  std::vector<std::pair<double, int>> candidates;
  std::vector<Placement> placed;
  std::vector<double> lower;
  TopTails exact;
  NullTails coarse;
};

// A workspace with room for queries of up to w columns, so the thread that
// uses it allocates little.
void prepare(Workspace *ws, const LaidOutDatabase &db, size_t known, size_t w) {
  size_t n = db.flat.columns, lanes = 0, widest = 0;
  for (const WidthGroup &g : db.groups) {
    lanes = std::max(lanes, g.lanes);
    widest = std::max(widest, (size_t)g.width);
  }
  ws->bins.reserve(w * n + kBinsPad);
  ws->hist.resize(w);
  ws->coarseHist.resize(w);
  for (size_t i = 0; i < w; i++) {
    ws->hist[i].reserve((size_t)kSimilaritySteps + 1);
    ws->coarseHist[i].reserve(kCoarseSteps);
  }
  ws->acc16.reserve(2 * lanes);
  ws->groupLeast.reserve(lanes / 2);
  ws->least.reserve(known);
  ws->placementCount.reserve(known);
  ws->candidates.reserve(known);
  ws->placed.reserve(2 * (w + widest));
  ws->lower.reserve(2 * (w + widest));
  // The tails of every run of columns (sum of L over the runs: w (w + 1)
  // (w + 2) / 6), as far as 8 MB a pool; the rest, if ever asked for, when
  // asked for.
  size_t runs = w * (w + 1) * (w + 2) / 6, most = (size_t)1 << 20;
  ws->exact.pool.reserve(std::min(most, 2 * runs * (size_t)kSimilaritySteps + 4 * w * w + w * 300));
  ws->coarse.pool.reserve(std::min(most, runs * (size_t)kCoarseSteps + 2 * w * w));
}

// A lower bound of corrected(p, tried), without its logarithm and
// exponential: 1 - (1 - p)^n >= 1 - exp(-np) >= np / (1 + np), less a
// margin for the roundings of both.
double correctedBelow(double p, int tried) {
  double x = (double)tried * p;
  return x / (1 + x) * (1 - 1e-12);
}

// Query column i's bin against column c of known motif t's strand.
struct GroupBins {
  const uint8_t *bins;
  size_t n;
  const WidthGroup *g;
  size_t lane[2];
  uint8_t operator()(int strand, int i, int c) const {
    return bins[(size_t)i * n + g->base + (size_t)c * g->lanes + lane[strand]];
  }
};

std::vector<MotifMatch> matchOne(const std::vector<ProbColumn> &q, const LaidOutDatabase &db, size_t known,
                                 int most, Workspace *ws) {
  std::vector<MotifMatch> found;
  int w = (int)q.size();
  if (w == 0) return found;
  const FlatColumns &flat = db.flat;
  size_t n = flat.columns;
  binQueryFlat(q, flat, &ws->bins, &ws->hist);
  TopTails &exact = ws->exact;
  NullTails &coarse = ws->coarse;
  exact.init(ws->hist);
  ws->coarseHist.resize((size_t)w);
  for (size_t i = 0; i < (size_t)w; i++) {
    std::vector<double> &c = ws->coarseHist[i];
    c.assign(kCoarseSteps, 0.0);
    for (size_t b = 0; b <= (size_t)kSimilaritySteps; b++) c[b / kCoarse] += ws->hist[i][b];
  }
  coarse.init(ws->coarseHist, kCoarseSteps - 1);
  // Each known motif's least lower bound over its alignments.
  ws->least.assign(known, 2.0);
  ws->placementCount.assign(known, 0);
  const uint8_t *bins = ws->bins.data();
  for (const WidthGroup &g : db.groups) {
    int minOverlap = std::min({kMinOverlap, w, g.width});
    size_t k = g.motifs.size();
    ws->groupLeast.resize(k);
    groupBounds(bins, n, w, g, coarse, &ws->acc16, &ws->acc32, ws->groupLeast.data());
    for (size_t m = 0; m < k; m++) {
      size_t t = (size_t)g.motifs[m];
      ws->least[t] = ws->groupLeast[m];
      ws->placementCount[t] = 2 * (w + g.width - 2 * minOverlap + 1);
    }
  }
  // The known motifs from the smallest bound up, until `most` matches are
  // better than any bound left: the motifs after cannot be among the best.
  // The bound is the corrected least bound; the motifs are ordered by a
  // lower bound of it that is quicker to make. The `most` of the smallest
  // are taken first, so their worst match rules out nearly every other
  // motif before any sorting.
  std::vector<std::pair<double, int>> &cand = ws->candidates;
  cand.clear();
  cand.reserve(known);
  for (size_t t = 0; t < known; t++) {
    if (ws->placementCount[t] == 0) continue;
    ws->least[t] *= 1 - kBoundSlack;
    cand.push_back({correctedBelow(ws->least[t], ws->placementCount[t]), (int)t});
  }
  auto evaluate = [&](int t) {
    const WidthGroup &g = db.groups[(size_t)db.groupOf[(size_t)t]];
    size_t lane = (size_t)db.laneOf[(size_t)t];
    GroupBins bin{bins, n, &g, {lane, g.motifs.size() + lane}};
    ws->placed.clear();
    placements(bin, w, g.width, &ws->placed);
    ws->lower.clear();
    for (const Placement &a : ws->placed)
      ws->lower.push_back(coarse.p(a.first, a.len, (a.score + kCoarse - 1) / kCoarse) * (1 - kBoundSlack));
    MotifMatch m = bestOf(ws->placed.data(), ws->placed.size(), ws->lower.data(), exact, t, known);
    // Best first, ties by the known motif's place in the database.
    auto at = std::upper_bound(found.begin(), found.end(), m, [](const MotifMatch &x, const MotifMatch &y) {
      return x.evalue != y.evalue ? x.evalue < y.evalue : x.target < y.target;
    });
    found.insert(at, m);
    if (found.size() > (size_t)most) found.pop_back();
  };
  if (cand.size() <= (size_t)most) {
    for (const std::pair<double, int> &c : cand) evaluate(c.second);
    return found;
  }
  auto firstFew = cand.begin() + most;
  std::nth_element(cand.begin(), firstFew, cand.end());
  for (auto c = cand.begin(); c != firstFew; ++c) evaluate(c->second);
  double worst = found[(size_t)most - 1].pvalue;
  auto rest = std::partition(firstFew, cand.end(), [&](const std::pair<double, int> &c) { return c.first <= worst; });
  std::sort(firstFew, rest);
  for (auto c = firstFew; c != rest; ++c) {
    worst = found[(size_t)most - 1].pvalue;
    if (c->first > worst) break;
    if (corrected(ws->least[(size_t)c->second], ws->placementCount[(size_t)c->second]) > worst) continue;
    evaluate(c->second);
  }
  return found;
}

}  // namespace

std::vector<std::vector<MotifMatch>> matchMotifs(const std::vector<std::vector<ProbColumn>> &queries,
                                                 const std::vector<MotifMatrix> &known, int most,
                                                 int threads) {
  std::vector<std::vector<MotifMatch>> all(queries.size());
  if (known.empty() || most < 1) return all;
  LaidOutDatabase db = planLayout(known);
  // Each thread takes the next query while any is left, in a workspace of
  // its own kept from query to query. The workspaces are made here and
  // freed after the threads end: memory mapped or unmapped while they run
  // stops them all.
  std::atomic<size_t> next{0};
  int workers = std::max(1, std::min(threads, (int)queries.size()));
  size_t widest = 0;
  for (const std::vector<ProbColumn> &q : queries) widest = std::max(widest, q.size());
  std::vector<Workspace> spaces((size_t)workers);
  for (Workspace &ws : spaces) prepare(&ws, db, known.size(), widest);
  // First the database's columns, a group a task, on the same threads (the
  // pages of its arrays mapped in parallel); no comparison starts before
  // the last is filled. A thread waits only for groups others are filling,
  // so with fewer threads than tasks, or one, the tasks still all end.
  size_t items = db.groups.size() + 1;
  std::atomic<size_t> nextItem{0}, doneItems{0};
  std::atomic<bool> ready{false};
  parallelFor(workers, workers, [&](int worker) {
    for (size_t i; (i = nextItem.fetch_add(1)) < items;) {
      if (i < db.groups.size())
        fillGroup(db, known, i);
      else
        fillRepeated(db.flat);
      if (doneItems.fetch_add(1, std::memory_order_acq_rel) + 1 == items) {
        db.flat.unit = std::find(db.groupUnit.begin(), db.groupUnit.end(), 0) == db.groupUnit.end();
        ready.store(true, std::memory_order_release);
      }
    }
    while (!ready.load(std::memory_order_acquire)) std::this_thread::yield();
    Workspace &ws = spaces[(size_t)worker];
    for (size_t q; (q = next.fetch_add(1)) < queries.size();)
      all[q] = matchOne(queries[q], db, known.size(), most, &ws);
  });
  return all;
}

std::vector<std::vector<MotifMatch>> matchMotifsEveryPair(const std::vector<std::vector<ProbColumn>> &queries,
                                                          const std::vector<MotifMatrix> &known, int most) {
  std::vector<std::vector<MotifMatch>> all(queries.size());
  if (known.empty()) return all;
  size_t columns;
  std::vector<std::vector<ProbColumn>> strands = bothStrands(known, &columns);
  for (size_t qi = 0; qi < queries.size(); qi++) {
    const std::vector<ProbColumn> &q = queries[qi];
    int w = (int)q.size();
    if (w == 0) continue;
    std::vector<std::vector<std::vector<int>>> bins;
    std::vector<std::vector<double>> hist;
    binQuery(q, strands, columns, &bins, &hist);
    NullTails exact;
    exact.init(hist, kSimilaritySteps);
    exact.plain = true;
    std::vector<MotifMatch> found;
    std::vector<Placement> placed;
    for (size_t t = 0; t < known.size(); t++) {
      const std::vector<std::vector<int>> *b = &bins[2 * t];
      placed.clear();
      placements([&](int strand, int i, int col) { return b[strand][(size_t)i][(size_t)col]; }, w,
                 (int)known[t].cols.size(), &placed);
      found.push_back(bestOf(placed.data(), placed.size(), nullptr, exact, (int)t, known.size()));
    }
    std::stable_sort(found.begin(), found.end(), byE);
    if (found.size() > (size_t)most) found.resize((size_t)most);
    all[qi] = std::move(found);
  }
  return all;
}

std::string motifLabel(const MotifMatrix &m) {
  return m.name.empty() || m.name == m.id ? m.id : m.name + " (" + m.id + ")";
}
