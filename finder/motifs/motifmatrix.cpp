/*
 * Builds a motif's opposite-strand columns in a new vector.
 */
#include "motifmatrix.h"

std::vector<ProbColumn> reverseColumns(const std::vector<ProbColumn> &p) {
  std::vector<ProbColumn> r(p.size());
  // Bases run A, C, G, T, so 3 - b complements b.
  for (size_t i = 0; i < p.size(); i++)
    for (int b = 0; b < 4; b++) r[p.size() - 1 - i][(size_t)b] = p[i][(size_t)(3 - b)];
  return r;
}
