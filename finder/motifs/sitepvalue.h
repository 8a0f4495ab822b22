// Scores of sites under a motif and their exact p-values under an order-0
// background: each column's log-odds are scaled and rounded to integers, and
// the distribution of the window score is built column by column (dynamic
// programming), so a p-value is one table lookup.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "motifmatrix.h"

// Probabilities below this are scored as this: a probability of 0 (a
// hand-made matrix) would make every window holding that base impossible,
// whatever the rest of it.
constexpr double kScoreFloor = 0.001;

// Integer steps of the widest column's range of log-odds. The rounding of
// the W columns moves a score by at most W / 2 steps, so a p-value changes by
// a factor of at most exp(W * range / (2 * kColumnSteps)), typically far less.
constexpr int kColumnSteps = 1000;

struct ScoreMatrix {
  int width = 0;
  std::vector<std::array<double, 4>> llr;   // ln(p / f), natural-log log-odds
  std::vector<std::array<int32_t, 4>> steps; // round((llr - column minimum) * scale), >= 0
  double scale = 0;
  std::vector<int32_t> suffixMax;  // suffixMax[i]: the best total of columns i.., [width] 0
  std::vector<double> tail;        // tail[s]: P(score >= s) for s in 0..max, and 0 past it
};

// The score matrix of a motif's columns under the background f (A, C, G, T,
// each above 0, summing to 1).
ScoreMatrix makeScoreMatrix(const std::vector<ProbColumn> &p, const std::array<double, 4> &f);

// The integer score of a window of base codes (0..3).
int32_t windowSteps(const ScoreMatrix &m, const uint8_t *codes);

// The log-odds of a window of base codes (0..3).
double windowScore(const ScoreMatrix &m, const uint8_t *codes);

// P(score >= s) for an integer score.
inline double stepsPValue(const ScoreMatrix &m, int32_t s) {
  return s < 0 ? 1.0 : (size_t)s < m.tail.size() ? m.tail[(size_t)s] : 0.0;
}

// The lowest integer score whose p-value is below pmax (one past the best
// score when none is).
int32_t stepsThreshold(const ScoreMatrix &m, double pmax);
