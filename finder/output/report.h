// The report: the best candidates with their consensus strings, column
// probabilities and aligned sites, written to the report stream.
#pragma once
#include <cstdio>
#include <vector>

#include "motif.h"

// IUPAC letter of a column's degenerate set (A 1, C 2, G 4, T 8) and of the
// complementary set.
extern const char kDegenerate[16];
extern const char kRevDegenerate[16];

// Consensus base (highest logp above start; the first in A, C, G, T order
// among equals; A when none is above start) and degenerate set (A 1, C 2,
// G 4, T 8 of the bases whose probability is above 0.25) of a column.
void columnLetters(const Cell *col, double start, int *base, int *set);

// The motifs bestResults reports, best first: the `most` best of the seeded
// candidates among the first mtfCand slots, equal scores in array order.
std::vector<Motif *> selectBest(Motif **motifs, int mtfCand, int most);

// Picks the reportNum best of the seeded candidates (equal scores: the lower
// index first) and writes the heading, then each one's block, best first,
// with its sites when printSites is non-zero. When fewer candidates were
// seeded, all of them are reported and the heading says how many.
void bestResults(FILE *out, Motif **motifs, const Input *in, int printSites);

// Fills con, rcon, deg and rdeg from the columns' logp as they stand.
void getConsensus(int width, Motif *m);

// Header line, then the table of percentages and letters computed from logp
// recomputed from the current counts.
void printMotif(FILE *out, Motif *m, const Input *in, int rank);

// One line per site (name, length, number within its sequence, f or r
// position on the forward strand), then its letters.
void printAlignment(FILE *out, const Align *head, const Input *in);
