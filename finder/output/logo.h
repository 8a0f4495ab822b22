// Sequence logos as SVG: one column per motif position, its height the
// information content in bits, its letters stacked by their share.
#pragma once
#include <array>
#include <string>
#include <vector>

// One column of a logo.
struct LogoColumn {
  double bits;                 // 2 - (H + e(n)), never below 0
  std::array<double, 4> height;  // each base's share of bits, by base code
  std::array<int, 4> order;    // base codes from the bottom of the stack up
};

// The small-sample correction e(n) = 3 / (2 ln 2 * n) of n sites; infinite
// for n < 1.
double smallSampleCorrection(int sites);

// The column of probabilities f (summing to 1) from n sites:
// H = -sum f log2 f, bits = 2 - (H + e(n)) clipped at 0, letters ordered by
// height, the tallest on top (equal heights: A, C, G, T from the bottom).
LogoColumn logoColumn(const std::array<double, 4> &f, int sites);

// The logo of a motif's columns as one <svg> element (standalone adds the
// XML declaration, for a file of its own; desc, when not empty, becomes its
// description element). Letters are filled paths (A green, C blue, G
// orange, T red), so the picture does not depend on fonts.
std::string logoSvg(const std::vector<std::array<double, 4>> &p, int sites, bool standalone,
                    const std::string &desc = "");
