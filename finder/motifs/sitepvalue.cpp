#include "sitepvalue.h"

#include <algorithm>
#include <cmath>

ScoreMatrix makeScoreMatrix(const std::vector<ProbColumn> &p, const std::array<double, 4> &f) {
  ScoreMatrix m;
  m.width = (int)p.size();
  m.llr.resize(p.size());
  double widest = 0;
  for (size_t i = 0; i < p.size(); i++) {
    double lo = INFINITY, hi = -INFINITY;
    for (size_t b = 0; b < 4; b++) {
      m.llr[i][b] = log(std::max(p[i][b], kScoreFloor) / f[b]);
      lo = std::min(lo, m.llr[i][b]);
      hi = std::max(hi, m.llr[i][b]);
    }
    widest = std::max(widest, hi - lo);
  }
  // A matrix of uniform columns has no range: any scale gives all zeros.
  m.scale = widest > 0 ? kColumnSteps / widest : 1;
  m.steps.resize(p.size());
  int32_t total = 0;
  for (size_t i = 0; i < p.size(); i++) {
    double lo = *std::min_element(m.llr[i].begin(), m.llr[i].end());
    int32_t top = 0;
    for (size_t b = 0; b < 4; b++) {
      m.steps[i][b] = (int32_t)lround((m.llr[i][b] - lo) * m.scale);
      top = std::max(top, m.steps[i][b]);
    }
    total += top;
  }
  m.suffixMax.assign(p.size() + 1, 0);
  for (size_t i = p.size(); i-- > 0;)
    m.suffixMax[i] = m.suffixMax[i + 1] + *std::max_element(m.steps[i].begin(), m.steps[i].end());
  // The distribution of the score, one column at a time.
  std::vector<double> dist(1, 1.0), next;
  int32_t reach = 0;
  for (size_t i = 0; i < p.size(); i++) {
    int32_t top = *std::max_element(m.steps[i].begin(), m.steps[i].end());
    next.assign((size_t)(reach + top + 1), 0.0);
    for (int32_t s = 0; s <= reach; s++) {
      double q = dist[(size_t)s];
      if (q == 0) continue;
      for (size_t b = 0; b < 4; b++) next[(size_t)(s + m.steps[i][b])] += q * f[b];
    }
    dist.swap(next);
    reach += top;
  }
  // Summed from the top, so that the smallest tails keep their precision.
  m.tail.assign((size_t)total + 2, 0.0);
  for (int32_t s = total; s >= 0; s--) m.tail[(size_t)s] = m.tail[(size_t)s + 1] + dist[(size_t)s];
  return m;
}

int32_t windowSteps(const ScoreMatrix &m, const uint8_t *codes) {
  int32_t s = 0;
  for (int i = 0; i < m.width; i++) s += m.steps[(size_t)i][codes[i]];
  return s;
}

double windowScore(const ScoreMatrix &m, const uint8_t *codes) {
  double s = 0;
  for (int i = 0; i < m.width; i++) s += m.llr[(size_t)i][codes[i]];
  return s;
}

int32_t stepsThreshold(const ScoreMatrix &m, double pmax) {
  // tail is non-increasing: the first score whose tail is below pmax.
  int32_t lo = 0, hi = (int32_t)m.tail.size() - 1;  // tail[hi] is 0
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (m.tail[(size_t)mid] < pmax)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}
