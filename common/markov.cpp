#include "markov.h"

#include <cmath>

#include "encoding.h"

double cellLog(int64_t n, int64_t total) {
  return std::log(((double)n + kBgPseudo) / (double)total);
}

// Writes the four cells of one row: cell index base (Markov layout) and the
// counts found at src[0..3].
static void estimateRow(double *out, const int64_t *src) {
  int64_t total = src[0] + src[1] + src[2] + src[3];
  for (int b = 0; b < 4; b++) out[b] = cellLog(src[b], total);
}

// Blocks 0 to k, each row from its own total. Every cell depends on counts
// alone, so block by block gives the same table as rows nested by context.
static void estimateBlocks(double *bglog, const int64_t *counts, int k) {
  int rows[4] = {1, 4, 16, 64};
  for (int m = 0; m <= k; m++)
    for (int r = 0; r < rows[m]; r++)
      estimateRow(bglog + kBlockStart[m] + 4 * r, counts + kBlockStart[m] + 4 * r);
}

void calcSeqLog(double *bglog, const int64_t *counts, int *order) {
  int64_t t = counts[0] + counts[1] + counts[2] + counts[3];
  int k = t > 49152 ? 3 : t > 12288 ? 2 : t > 3072 ? 1 : 0;
  *order = k;
  estimateBlocks(bglog, counts, k);
}

void calcMarkovLog(double *bglog, const int64_t *counts) { estimateBlocks(bglog, counts, 3); }

void calcBgPbLog(const int64_t *c, double *bg) {
  int64_t row[4];
  for (int b0 = 0; b0 < 4; b0++) row[b0] = c[b0];
  estimateRow(bg, row);
  for (int b1 = 0; b1 < 4; b1++) {
    for (int b0 = 0; b0 < 4; b0++) row[b0] = c[5 + 5 * b1 + b0];
    estimateRow(bg + 4 + 4 * b1, row);
  }
  for (int b2 = 0; b2 < 4; b2++)
    for (int b1 = 0; b1 < 4; b1++) {
      for (int b0 = 0; b0 < 4; b0++) row[b0] = c[30 + 25 * b2 + 5 * b1 + b0];
      estimateRow(bg + 20 + 16 * b2 + 4 * b1, row);
    }
  for (int b3 = 0; b3 < 4; b3++)
    for (int b2 = 0; b2 < 4; b2++)
      for (int b1 = 0; b1 < 4; b1++) {
        for (int b0 = 0; b0 < 4; b0++) row[b0] = c[155 + 125 * b3 + 25 * b2 + 5 * b1 + b0];
        estimateRow(bg + 84 + 64 * b3 + 16 * b2 + 4 * b1, row);
      }
}
