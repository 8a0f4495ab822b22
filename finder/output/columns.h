// A motif's columns as the extra outputs show them, and the run's order-0
// background: what the MEME file, the HTML page and the logos share.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "motif.h"
#include "motifstats.h"

// Probabilities of a motif's columns as the report's table shows them:
// exp(logp) from logp recomputed from the current counts. normalise scales
// each column to sum to 1.
std::vector<std::array<double, 4>> columnProbs(Motif *m, const Input *in, bool normalise);

// The same columns for the reverse complement: column order reversed, each
// base swapped for its complement.
std::vector<std::array<double, 4>> reverseComplement(const std::vector<std::array<double, 4>> &p);

// The degenerate consensus of the report's table (its Deg column read down,
// or with reverse its rDeg column read up), from logp recomputed as above.
std::string tableDegenerate(Motif *m, const Input *in, bool reverse);

// Order-0 background probabilities of the run (exp of bglog's first row),
// scaled to sum to 1.
std::array<double, 4> backgroundFreqs(const double *bglog);

// The settings of the run at motif m's own width (its candidate's in stats,
// else the run's): what the outputs of m read its columns and sites with.
Input motifSettings(const Input *in, const RunStats *stats, const Motif *m);
