/*
 * Turns a motif's counts into the column probabilities and consensus letters that the extra
 * outputs show. columnProbs and tableDegenerate both run calcBlkLog on m->cells before reading
 * them, so neither relies on an earlier call, and both change the motif they are given.
 */
#include "columns.h"

#include <cmath>

#include "report.h"

std::vector<std::array<double, 4>> columnProbs(Motif *m, const Input *in, bool normalise) {
  calcBlkLog(m->cells, m->siteNum, in->width, in->pseudo, in->pseudoSum);
  std::vector<std::array<double, 4>> p((size_t)in->width);
  for (int i = 0; i < in->width; i++) {
    double sum = 0;
    for (int b = 0; b < 4; b++) sum += p[i][b] = exp(m->cells[i][b].logp);
    if (normalise)
      for (double &x : p[i]) x /= sum;
  }
  return p;
}

std::vector<std::array<double, 4>> reverseComplement(const std::vector<std::array<double, 4>> &p) {
  size_t w = p.size();
  std::vector<std::array<double, 4>> r(w);
  // Bases are indexed A, C, G, T, so 3 - b is the complement: A of the first result column is T of
  // the last input column.
  for (size_t i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) r[i][b] = p[w - 1 - i][3 - b];
  return r;
}

std::string tableDegenerate(Motif *m, const Input *in, bool reverse) {
  int w = in->width;
  calcBlkLog(m->cells, m->siteNum, w, in->pseudo, in->pseudoSum);
  std::string s((size_t)w, 'N');
  for (int i = 0; i < w; i++) {
    int base, set;
    columnLetters(m->cells[i], -100, &base, &set);
    // set describes the forward column i, so the reverse reading takes its letter from
    // kRevDegenerate and fills s from the far end.
    if (reverse)
      s[w - 1 - i] = kRevDegenerate[set];
    else
      s[i] = kDegenerate[set];
  }
  return s;
}

std::array<double, 4> backgroundFreqs(const double *bglog) {
  std::array<double, 4> f;
  double sum = 0;
  for (int b = 0; b < 4; b++) sum += f[b] = exp(bglog[b]);
  for (double &x : f) x /= sum;
  return f;
}

Input motifSettings(const Input *in, const RunStats *stats, const Motif *m) {
  Input at = *in;
  at.width = widthOf(stats, m, in->width);
  return at;
}
