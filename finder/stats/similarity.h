// How alike two motifs are, and the grouping of candidates into distinct
// motifs: a candidate joins the group of the representative it resembles
// most, or starts a group of its own.
#pragma once
#include <array>
#include <vector>

typedef std::vector<std::array<double, 4>> ColumnProbs;

// Two groups' representatives are this alike at most.
constexpr double kSameMotif = 0.8;

// The Pearson correlation of two columns' four probabilities; 0 when either
// column is constant.
double columnCorrelation(const std::array<double, 4> &x, const std::array<double, 4> &y);

// The best mean column correlation of a and b over every placement of b (or
// of its reverse complement) beside a that overlaps at least
// max(4, min(width a, width b) - 3) columns (all of the shorter one when it
// has fewer than 4).
double motifSimilarity(const ColumnProbs &a, const ColumnProbs &b);

// Groups motifs taken in the order given: each joins the group whose first
// member it is most like when that similarity is at least kSameMotif (the
// earlier group on a tie), otherwise it starts a group. Returns each motif's
// group number, 1 for the first group made.
std::vector<int> groupMotifs(const std::vector<ColumnProbs> &inOrder);
