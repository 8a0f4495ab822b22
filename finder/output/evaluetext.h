// An E-value as the outputs show it, with what it rests on.
#pragma once
#include <string>

#include "motifstats.h"

// The E-value of a candidate with its basis, for example "3.20e-12
// (held-out count)", "0.35 (20 null runs)", "E < 1e-10 (beyond all 20 null
// runs)" or "2.00e-30 (in-sample: ranks, not calibrated)".
std::string evalueWithBasis(const MotifStats &c, const RunStats &r);

// The E column of a candidate: its value in scientific notation, or "1e-10"
// at the floor of the null searches.
std::string evalueCell(const MotifStats &c);

// One line on the basis of the run's E-values, for the comment lines.
std::string basisNote(const RunStats &r);
