/*
 * Groups motifs greedily by likeness. groupMotifs compares each motif with the first member of
 * every group so far, motifSimilarity slides one motif and its reverse complement along the other,
 * and columnCorrelation scores each pair of columns. The result depends on input order, since a
 * group's first member is never replaced.
 */
#include "similarity.h"

#include <algorithm>
#include <cmath>

double columnCorrelation(const std::array<double, 4> &x, const std::array<double, 4> &y) {
  double mx = (x[0] + x[1] + x[2] + x[3]) / 4, my = (y[0] + y[1] + y[2] + y[3]) / 4;
  double sxy = 0, sxx = 0, syy = 0;
  for (int b = 0; b < 4; b++) {
    double dx = x[b] - mx, dy = y[b] - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  // A constant column has no variance, and the division below would be by zero.
  if (sxx <= 0 || syy <= 0) return 0;
  return sxy / sqrt(sxx * syy);
}

static ColumnProbs reverseComplementOf(const ColumnProbs &p) {
  size_t w = p.size();
  ColumnProbs r(w);
  for (size_t i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) r[i][b] = p[w - 1 - i][3 - b];
  return r;
}

double motifSimilarity(const ColumnProbs &a, const ColumnProbs &b) {
  int wa = (int)a.size(), wb = (int)b.size();
  int shorter = std::min(wa, wb);
  // Widths 8 and 12 need 5 columns of overlap; widths 3 and 12 need all 3.
  int minOverlap = std::min(shorter, std::max(4, shorter - 3));
  double best = -1;
  ColumnProbs rc = reverseComplementOf(b);
  for (const ColumnProbs *q : {&b, static_cast<const ColumnProbs *>(&rc)})
    // Column j of q lies beside column j + shift of a.
    for (int shift = minOverlap - wb; shift <= wa - minOverlap; shift++) {
      int from = std::max(0, shift), to = std::min(wa, shift + wb);
      if (to - from < minOverlap) continue;
      double sum = 0;
      for (int i = from; i < to; i++) sum += columnCorrelation(a[(size_t)i], (*q)[(size_t)(i - shift)]);
      best = std::max(best, sum / (to - from));
    }
  return best;
}

std::vector<int> groupMotifs(const std::vector<ColumnProbs> &inOrder) {
  std::vector<int> group(inOrder.size());
  std::vector<size_t> firsts;
  for (size_t k = 0; k < inOrder.size(); k++) {
    // Below any correlation, so the first group compared always becomes the one to beat.
    double best = -2;
    size_t join = 0;
    for (size_t g = 0; g < firsts.size(); g++) {
      double s = motifSimilarity(inOrder[firsts[g]], inOrder[k]);
      if (s > best) {
        best = s;
        join = g;
      }
    }
    if (!firsts.empty() && best >= kSameMotif) {
      group[k] = (int)join + 1;
    } else {
      firsts.push_back(k);
      group[k] = (int)firsts.size();
    }
  }
  return group;
}
