// One motif once: candidates of any width that are copies of one motif
// (shifted, trimmed, or its reverse complement) gathered into one group, by
// the comparison that names known motifs (motifcompare.h).
#pragma once
#include <vector>

#include "motifmatrix.h"

// Two motifs are one when their comparison p-value is below this. Measured
// on the candidates of one planted motif searched at widths 8 to 20: copies
// of width 10 or more match each other at 1e-5 or below, one of width 8 a
// longer copy at 1e-3 to 1e-4.5; an unrelated motif matches at 0.5 or above.
constexpr double kSameMotifP = 1e-3;

// A group of candidates: indices into the candidates given.
struct MotifGroup {
  int representative;        // its most significant member
  std::vector<int> members;  // the representative first, then the others in order of significance
};

// Groups candidates (column probabilities, each row summing to 1; any
// widths) taken in order of significance: log10E ascending (not a number
// last), equal ones in the order given. Each is compared with the representatives of the groups
// so far, on either strand and at every offset the comparison tries, with
// those representatives as its database: it joins the group whose
// representative gives the smallest p-value below `level` (the earlier
// group of equals), else it starts a group. Groups come in order of their
// representatives' significance. One comparison a candidate, whose cost
// grows with the cube of its width: 42 candidates of widths 8 to 20 take
// 0.4 s on one core.
std::vector<MotifGroup> sameMotifGroups(const std::vector<std::vector<ProbColumn>> &cands,
                                        const std::vector<double> &log10E, double level = kSameMotifP);
