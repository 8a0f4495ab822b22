#include "motifcompare.h"

#include <algorithm>
#include <cmath>

#include "threads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static int similarityBin(const ProbColumn &q, const ProbColumn &t) {
  double d = 0;
  for (size_t b = 0; b < 4; b++) d += (q[b] - t[b]) * (q[b] - t[b]);
  double s = 1 - sqrt(d) / sqrt(2.0);
  return (int)lround(std::max(0.0, s) * kSimilaritySteps);
}

namespace {

// Upper tails of the null distribution of a run of query columns:
// tail[i][L - 1][s] = P(sum over columns i .. i + L - 1 >= s), each run
// made when first asked for (a pass from column i grows one column at a
// time, in the same order of sums whichever runs are asked for).
struct NullTails {
  const std::vector<std::vector<double>> *hist = nullptr;
  std::vector<size_t> low, high;          // per column, its first and last bin with any mass
  int steps = kSimilaritySteps;          // bins of a column: 0 .. steps
  std::vector<std::vector<std::vector<double>>> tail;
  std::vector<std::vector<double>> dist;  // per first column, the distribution of its longest run so far

  void init(const std::vector<std::vector<double>> &h, int columnSteps) {
    hist = &h;
    steps = columnSteps;
    size_t w = h.size();
    low.assign(w, 0);
    high.assign(w, 0);
    for (size_t j = 0; j < w; j++) {
      size_t b = 0, e = (size_t)steps;
      while (b < e && h[j][b] == 0) b++;
      while (e > b && h[j][e] == 0) e--;
      low[j] = b;
      high[j] = e;
    }
    tail.assign(w, {});
    dist.assign(w, std::vector<double>(1, 1.0));
  }
  const std::vector<double> &run(int first, int len) {
    std::vector<std::vector<double>> &t = tail[(size_t)first];
    std::vector<double> &d = dist[(size_t)first];
    while ((int)t.size() < len) {
      size_t j = (size_t)first + t.size();
      std::vector<double> next(d.size() + (size_t)steps, 0.0);
      const double *h = (*hist)[j].data();
      // A bin without mass adds +0 (masses are never negative), so the sums
      // are those of the bins with mass alone, and the loop runs in vector
      // steps.
      size_t b0 = low[j], b1 = high[j] + 1;
      for (size_t s = 0; s < d.size(); s++)
        if (d[s] != 0) {
          double x = d[s];
          double *to = next.data() + s;
          for (size_t b = b0; b < b1; b++) to[b] += x * h[b];
        }
      d.swap(next);
      std::vector<double> up(d.size() + 1, 0.0);
      for (size_t s = d.size(); s-- > 0;) up[s] = up[s + 1] + d[s];
      t.push_back(std::move(up));
    }
    return t[(size_t)len - 1];
  }
  double p(int first, int len, int score) {
    const std::vector<double> &t = run(first, len);
    return score < 0 ? 1.0 : (size_t)score < t.size() ? t[(size_t)score] : 0.0;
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
MotifMatch bestOf(const Placement *all, size_t n, const double *lower, NullTails &exact, int target,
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

// Every strand's columns end to end, base by base, for the inner loop of
// the binning.
struct FlatColumns {
  std::vector<double> base[4];
  std::vector<size_t> start;  // of strand k
  size_t columns = 0;
  std::vector<double> repeated;  // [n]: 1 / columns added n times, from 0
};

FlatColumns flatten(const std::vector<std::vector<ProbColumn>> &strands) {
  FlatColumns f;
  for (const std::vector<ProbColumn> &s : strands) {
    f.start.push_back(f.columns);
    for (const ProbColumn &c : s)
      for (size_t b = 0; b < 4; b++) f.base[b].push_back(c[b]);
    f.columns += s.size();
  }
  double mass = 1.0 / (double)f.columns, sum = 0;
  for (size_t n = 0; n <= f.columns; n++) {
    f.repeated.push_back(sum);
    sum += mass;
  }
  return f;
}

// binQuery's bins and histogram, bins[i * columns + c] for column c of the
// flat columns: the same arithmetic as similarityBin, two columns at a time,
// its lround of a value at least 0 as the whole part and one more from a
// half (the part after the point is exact); each bin's mass added as often.
void binQueryFlat(const std::vector<ProbColumn> &q, const FlatColumns &f, std::vector<uint8_t> *bins,
                  std::vector<std::vector<double>> *hist) {
  size_t w = q.size(), n = f.columns;
  bins->resize(w * n);
  hist->assign(w, std::vector<double>(kSimilaritySteps + 1, 0.0));
  const double *A = f.base[0].data(), *C = f.base[1].data(), *G = f.base[2].data(), *T = f.base[3].data();
  const double root2 = sqrt(2.0);
  for (size_t i = 0; i < w; i++) {
    uint8_t *out = bins->data() + i * n;
    const double q0 = q[i][0], q1 = q[i][1], q2 = q[i][2], q3 = q[i][3];
    size_t c = 0;
#if defined(__SSE2__)
    // Two columns at a time, each operation the scalar loop's.
    const __m128d v0 = _mm_set1_pd(q0), v1 = _mm_set1_pd(q1), v2 = _mm_set1_pd(q2), v3 = _mm_set1_pd(q3);
    const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd(), half = _mm_set1_pd(0.5),
                  steps = _mm_set1_pd((double)kSimilaritySteps), r2 = _mm_set1_pd(root2);
    for (; c + 2 <= n; c += 2) {
      __m128d x0 = _mm_sub_pd(v0, _mm_loadu_pd(A + c)), x1 = _mm_sub_pd(v1, _mm_loadu_pd(C + c));
      __m128d x2 = _mm_sub_pd(v2, _mm_loadu_pd(G + c)), x3 = _mm_sub_pd(v3, _mm_loadu_pd(T + c));
      __m128d d = _mm_mul_pd(x0, x0);
      d = _mm_add_pd(d, _mm_mul_pd(x1, x1));
      d = _mm_add_pd(d, _mm_mul_pd(x2, x2));
      d = _mm_add_pd(d, _mm_mul_pd(x3, x3));
      __m128d s = _mm_sub_pd(one, _mm_div_pd(_mm_sqrt_pd(d), r2));
      __m128d v = _mm_mul_pd(_mm_and_pd(s, _mm_cmpgt_pd(s, zero)), steps);  // s > 0 ? s : 0
      __m128i whole = _mm_cvttpd_epi32(v);
      int up = _mm_movemask_pd(_mm_cmpge_pd(_mm_sub_pd(v, _mm_cvtepi32_pd(whole)), half));
      out[c] = (uint8_t)(_mm_cvtsi128_si32(whole) + (up & 1));
      out[c + 1] = (uint8_t)(_mm_cvtsi128_si32(_mm_srli_si128(whole, 4)) + (up >> 1));
    }
#endif
    for (; c < n; c++) {
      double x0 = q0 - A[c], x1 = q1 - C[c], x2 = q2 - G[c], x3 = q3 - T[c];
      double d = x0 * x0;
      d += x1 * x1;
      d += x2 * x2;
      d += x3 * x3;
      double s = 1 - sqrt(d) / root2;
      double v = (s > 0 ? s : 0.0) * kSimilaritySteps;
      int whole = (int)v;
      out[c] = (uint8_t)(whole + (v - whole >= 0.5));
    }
    size_t count[kSimilaritySteps + 1] = {};
    for (size_t k = 0; k < n; k++) count[out[k]]++;
    std::vector<double> &h = (*hist)[i];
    for (size_t b = 0; b <= (size_t)kSimilaritySteps; b++) h[b] = f.repeated[count[b]];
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

}  // namespace

std::vector<std::vector<MotifMatch>> matchMotifs(const std::vector<std::vector<ProbColumn>> &queries,
                                                 const std::vector<MotifMatrix> &known, int most,
                                                 int threads) {
  std::vector<std::vector<MotifMatch>> all(queries.size());
  if (known.empty()) return all;
  size_t columns;
  std::vector<std::vector<ProbColumn>> strands = bothStrands(known, &columns);
  FlatColumns flat = flatten(strands);
  // Each query on its own thread: its null and its matches are its own.
  parallelFor((int)queries.size(), threads, [&](int index) {
    const std::vector<ProbColumn> &q = queries[(size_t)index];
    int w = (int)q.size();
    if (w == 0) return;
    std::vector<uint8_t> bins;
    std::vector<std::vector<double>> hist;
    binQueryFlat(q, flat, &bins, &hist);
    NullTails exact, coarse;
    exact.init(hist, kSimilaritySteps);
    std::vector<std::vector<double>> coarseHist((size_t)w, std::vector<double>(kCoarseSteps, 0.0));
    for (size_t i = 0; i < (size_t)w; i++)
      for (size_t b = 0; b <= (size_t)kSimilaritySteps; b++) coarseHist[i][b / kCoarse] += hist[i][b];
    coarse.init(coarseHist, kCoarseSteps - 1);
    // Every known motif's alignments, each with the lower bound of its
    // p-value; the motif's bound is the smallest.
    // (One list for all known motifs: motif t's are placed[from[t] .. from[t + 1]).)
    std::vector<Placement> placed;
    std::vector<double> lower, bound(known.size());
    std::vector<size_t> from(known.size() + 1, 0);
    std::vector<int> order(known.size());
    const uint8_t *b = bins.data();
    size_t n = flat.columns;
    for (size_t t = 0; t < known.size(); t++) {
      size_t s0 = flat.start[2 * t], s1 = flat.start[2 * t + 1];
      placements([&](int strand, int i, int col) { return (int)b[(size_t)i * n + (strand ? s1 : s0) + (size_t)col]; },
                 w, (int)known[t].cols.size(), &placed);
      from[t + 1] = placed.size();
      double least = 2;
      for (size_t k = from[t]; k < from[t + 1]; k++) {
        const Placement &a = placed[k];
        double lb = coarse.p(a.first, a.len, (a.score + kCoarse - 1) / kCoarse) * (1 - kBoundSlack);
        lower.push_back(lb);
        least = std::min(least, lb);
      }
      bound[t] = corrected(least, (int)(from[t + 1] - from[t]));
      order[t] = (int)t;
    }
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return bound[(size_t)x] < bound[(size_t)y]; });
    // Exact matches in the order of their bounds, until `most` of them are
    // better than any bound left: the motifs after cannot be among the best.
    std::vector<MotifMatch> found;
    for (int t : order) {
      if ((int)found.size() >= most && bound[(size_t)t] > found[(size_t)most - 1].pvalue) break;
      size_t f0 = from[(size_t)t], f1 = from[(size_t)t + 1];
      MotifMatch m = bestOf(placed.data() + f0, f1 - f0, lower.data() + f0, exact, t, known.size());
      // Best first, ties by the known motif's place in the database.
      auto at = std::upper_bound(found.begin(), found.end(), m, [](const MotifMatch &x, const MotifMatch &y) {
        return x.evalue != y.evalue ? x.evalue < y.evalue : x.target < y.target;
      });
      found.insert(at, m);
      if (found.size() > (size_t)most) found.pop_back();
    }
    if (found.size() > (size_t)most) found.resize((size_t)most);
    all[(size_t)index] = std::move(found);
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
