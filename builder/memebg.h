// The background file of the MEME suite's tools, from Vardel's counts: so
// one pass over a genome feeds both tool families.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// For each order k = 0..3: "# order k", then one line "WORD FREQ" per word of
// k + 1 bases over A, C, G, T (first base slowest), FREQ printed "%.6e" as
// (count + 0.1) / (total + 0.1 * 4^(k+1)) with the counts of both strands
// and total their sum. Words holding any other letter are left out.
std::string memeBgText(const int64_t *counts5);

// Writes memeBgText to f (the caller checks the close).
void printMemeBg(FILE *f, const int64_t *counts5);
