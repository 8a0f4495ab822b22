// The chi-square line: how far the counts of 2-, 3- and 4-base words depart
// from an order-0 model of their last base.
#pragma once
#include <cstdint>
#include <cstdio>

struct ChiSquare {
  double x1, x2, x3;
};

// Computes X1, X2, X3 from the five-letter counts and the order-0 cells of bg.
// A term whose expected count is 0 or not a number is left out.
ChiSquare chiSquare(const int64_t *counts5, const double *bg);

// Prints "X1 %f\tX2 %f\tX3 %f\n" to stdout.
void calcMkvXsq(const int64_t *counts5, const double *bg);
