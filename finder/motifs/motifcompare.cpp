#include "motifcompare.h"

#include <algorithm>
#include <cmath>

#include "threads.h"

static int similarityBin(const ProbColumn &q, const ProbColumn &t) {
  double d = 0;
  for (size_t b = 0; b < 4; b++) d += (q[b] - t[b]) * (q[b] - t[b]);
  double s = 1 - sqrt(d) / sqrt(2.0);
  return (int)lround(std::max(0.0, s) * kSimilaritySteps);
}

namespace {

// Upper tails of the null distribution of a run of query columns:
// tail[i][L - 1][s] = P(sum over columns i .. i + L - 1 >= s).
struct NullTails {
  std::vector<std::vector<std::vector<double>>> tail;
  double p(int first, int len, int score) const {
    const std::vector<double> &t = tail[(size_t)first][(size_t)len - 1];
    return score < 0 ? 1.0 : (size_t)score < t.size() ? t[(size_t)score] : 0.0;
  }
};

NullTails nullTails(const std::vector<std::vector<double>> &hist) {
  NullTails n;
  size_t w = hist.size();
  n.tail.resize(w);
  // Each column's bins that hold any mass: a bin without adds nothing, so
  // the sums are those of every bin taken in order.
  std::vector<std::vector<size_t>> used(w);
  for (size_t j = 0; j < w; j++)
    for (size_t b = 0; b <= (size_t)kSimilaritySteps; b++)
      if (hist[j][b] != 0) used[j].push_back(b);
  for (size_t i = 0; i < w; i++) {
    std::vector<double> dist(1, 1.0);
    for (size_t j = i; j < w; j++) {
      std::vector<double> next(dist.size() + kSimilaritySteps, 0.0);
      const double *h = hist[j].data();
      for (size_t s = 0; s < dist.size(); s++)
        if (dist[s] != 0) {
          double d = dist[s];
          double *to = next.data() + s;
          for (size_t b : used[j]) to[b] += d * h[b];
        }
      dist.swap(next);
      std::vector<double> t(dist.size() + 1, 0.0);
      for (size_t s = dist.size(); s-- > 0;) t[s] = t[s + 1] + dist[s];
      n.tail[i].push_back(std::move(t));
    }
  }
  return n;
}

}  // namespace

std::vector<std::vector<MotifMatch>> matchMotifs(const std::vector<std::vector<ProbColumn>> &queries,
                                                 const std::vector<MotifMatrix> &known, int most,
                                                 int threads) {
  std::vector<std::vector<MotifMatch>> all(queries.size());
  if (known.empty()) return all;
  // Every known motif on both strands.
  std::vector<std::vector<ProbColumn>> strands;
  for (const MotifMatrix &m : known) {
    strands.push_back(m.cols);
    strands.push_back(reverseColumns(m.cols));
  }
  size_t columns = 0;
  for (const std::vector<ProbColumn> &s : strands) columns += s.size();
  // Each query on its own thread: its null and its matches are its own.
  parallelFor((int)queries.size(), threads, [&](int index) {
    size_t qi = (size_t)index;
    const std::vector<ProbColumn> &q = queries[qi];
    int w = (int)q.size();
    if (w == 0) return;
    // bins[k][i][c]: query column i against column c of strand k.
    std::vector<std::vector<std::vector<int>>> bins(strands.size());
    std::vector<std::vector<double>> hist((size_t)w, std::vector<double>(kSimilaritySteps + 1, 0.0));
    for (size_t k = 0; k < strands.size(); k++) {
      bins[k].assign((size_t)w, std::vector<int>(strands[k].size()));
      for (size_t i = 0; i < (size_t)w; i++)
        for (size_t c = 0; c < strands[k].size(); c++) {
          int b = similarityBin(q[i], strands[k][c]);
          bins[k][i][c] = b;
          hist[i][(size_t)b] += 1.0 / (double)columns;
        }
    }
    NullTails null = nullTails(hist);
    std::vector<MotifMatch> found;
    for (size_t t = 0; t < known.size(); t++) {
      int wt = (int)known[t].cols.size();
      int minOverlap = std::min({kMinOverlap, w, wt});
      MotifMatch best;
      best.target = (int)t;
      double bestP = 2;
      int tried = 0;
      for (int strand = 0; strand < 2; strand++) {
        const std::vector<std::vector<int>> &b = bins[2 * t + (size_t)strand];
        for (int offset = minOverlap - w; offset <= wt - minOverlap; offset++) {
          int first = std::max(0, -offset), last = std::min(w, wt - offset);
          int len = last - first;
          if (len < minOverlap) continue;
          tried++;
          int score = 0;
          for (int i = first; i < last; i++) score += b[(size_t)i][(size_t)(i + offset)];
          double p = null.p(first, len, score);
          if (p < bestP) {
            bestP = p;
            best.offset = offset;
            best.reverse = strand == 1;
            best.overlap = len;
            best.similarity = (double)score / kSimilaritySteps / len;
          }
        }
      }
      // 1 - (1 - p)^n, without the loss of a small p in 1 - p.
      best.pvalue = -expm1((double)tried * log1p(-std::min(bestP, 1.0)));
      best.evalue = best.pvalue * (double)known.size();
      found.push_back(best);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const MotifMatch &a, const MotifMatch &b) { return a.evalue < b.evalue; });
    if (found.size() > (size_t)most) found.resize((size_t)most);
    all[qi] = std::move(found);
  });
  return all;
}

std::string motifLabel(const MotifMatrix &m) {
  return m.name.empty() || m.name == m.id ? m.id : m.name + " (" + m.id + ")";
}
