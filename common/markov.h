// Markov background estimation: counts to natural-log probabilities.
#pragma once
#include <cstdint>

// Pseudocount added to a cell's count (numerator only).
constexpr double kBgPseudo = 2.5e-8;

// ln((n + 2.5e-8) / N) in double precision.
double cellLog(int64_t n, int64_t total);

// Estimates bglog from a Markov table of counts. The order (0..3) is chosen
// from the block-0 total and stored in *order first; blocks above it are left
// as they are.
void calcSeqLog(double *bglog, const int64_t *counts, int *order);

// Estimates all four blocks of bglog from a Markov table of counts, each cell
// from its own row total (the builder chooses no order).
void calcMarkovLog(double *bglog, const int64_t *counts);

// Estimates all four blocks of bg from the five-letter count table, ignoring
// every word that holds code 4.
void calcBgPbLog(const int64_t *counts5, double *bg);
