/*
 * Turns the order-0 log cells back into probabilities, then walks the words once, each shorter
 * word's count serving as the context for the next length.
 */
#include "chisq.h"

#include <cmath>

// Adds (observed - expected)^2 / expected to sum, skipping contexts that never
// occur (expected 0 or not a number).
static void addTerm(double &sum, int64_t observed, double expected) {
  // Skipping these contexts keeps a division by zero or a NaN from spoiling the whole sum.
  if (expected == 0 || std::isnan(expected)) return;
  double d = (double)observed - expected;
  sum += d * d / expected;
}

ChiSquare chiSquare(const int64_t *n, const double *bg) {
  double p[4];
  for (int b = 0; b < 4; b++) p[b] = std::exp(bg[b]);
  ChiSquare x{0, 0, 0};
  for (int a = 0; a < 4; a++)
    for (int b = 0; b < 4; b++) {
      // Blocks for lengths 1 to 4 start at 0, 5, 30 and 155; CG (1, 2) is cell 5 + 5 + 2 = 12.
      int64_t n2 = n[5 + 5 * a + b];
      addTerm(x.x1, n2, p[b] * (double)n[a]);
      for (int c = 0; c < 4; c++) {
        int64_t n3 = n[30 + 25 * a + 5 * b + c];
        addTerm(x.x2, n3, p[c] * (double)n2);
        for (int d = 0; d < 4; d++)
          addTerm(x.x3, n[155 + 125 * a + 25 * b + 5 * c + d], p[d] * (double)n3);
      }
    }
  return x;
}

void calcMkvXsq(const int64_t *counts5, const double *bg) {
  ChiSquare x = chiSquare(counts5, bg);
  printf("X1 %f\tX2 %f\tX3 %f\n", x.x1, x.x2, x.x3);
}
