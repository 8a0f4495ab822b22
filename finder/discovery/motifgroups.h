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

// A column whose most likely base has at least this probability carries the
// motif; weaker ones at a copy's ends are mostly the flanks of its sites.
constexpr double kSpanColumnLeast = 0.5;

// Groups candidates (column probabilities, each row summing to 1; any
// widths) taken in order of significance: log10E ascending (not a number
// last), equal ones in the order given. Each is compared, on either strand
// and at every offset the comparison tries, with the spans of the groups so
// far as its database. A group's span is its representative widened by the
// informative columns (kSpanColumnLeast) that the representative's direct
// copies (p below `level` against the representatives), taken in order,
// hold past its ends: a copy shifted the other way then still meets enough
// of the motif, and a motif that shares only the representative's columns
// meets the span's others too. The candidate joins the group whose span
// gives the smallest p-value below `level` (the earlier group of equals),
// else it starts a group. Groups come in order of their representatives'
// significance. Two comparisons a candidate at most, whose cost grows with
// the cube of its width: 150 candidates of widths 8 to 20 take 0.05 s on
// one core.
std::vector<MotifGroup> sameMotifGroups(const std::vector<std::vector<ProbColumn>> &cands,
                                        const std::vector<double> &log10E, double level = kSameMotifP);
