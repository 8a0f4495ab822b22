// Comparing motifs with a database of known ones. Two columns are alike by
// 1 - (their Euclidean distance) / sqrt(2), from 0 to 1, binned to
// kSimilaritySteps. Every alignment of a query with a known motif, at every
// offset with at least min(kMinOverlap, both widths) columns in common and
// on both strands of the known motif, sums the similarities of the columns
// in common. Its p-value comes from the null distribution of that sum: for
// each query column, its similarities with every column of the database
// (both strands); for a run of query columns, their convolution. The best
// alignment's p-value, corrected for the number of alignments tried
// (1 - (1 - p)^n), times the number of known motifs, is the match's E-value.
#pragma once
#include <string>
#include <vector>

#include "motifmatrix.h"

constexpr int kSimilaritySteps = 200;
constexpr int kMinOverlap = 5;
constexpr int kMostMatches = 3;

struct MotifMatch {
  int target = -1;          // index of the known motif in the database
  double pvalue = 1;        // of the best alignment, corrected for the alignments tried
  double evalue = 0;        // pvalue times the number of known motifs
  double similarity = 0;    // mean column similarity over the columns in common
  int offset = 0;           // query column i faces known column i + offset (of the strand used)
  bool reverse = false;     // the known motif's reverse complement
  int overlap = 0;          // columns in common
};

// The best matches (up to `most`, lowest E-value first; on a tie the earlier
// known motif) of every query in the database, the queries on up to
// `threads` threads (the result depends neither on their number nor on the
// kernel set, kernelset.h). An empty database gives no matches.
std::vector<std::vector<MotifMatch>> matchMotifs(const std::vector<std::vector<ProbColumn>> &queries,
                                                 const std::vector<MotifMatrix> &known,
                                                 int most = kMostMatches, int threads = 1);

// The same by comparing every query with every known motif, one thread, in
// the plain arithmetic (no estimates, no wide registers): what matchMotifs
// is tested against. matchMotifs reads the database in groups of one width
// (an offset's scores of a whole group summed in registers), rules out the
// known motifs that cannot be among the best by a bound on their p-values,
// and makes the null's tails only as far down as a p-value asked for needs.
std::vector<std::vector<MotifMatch>> matchMotifsEveryPair(const std::vector<std::vector<ProbColumn>> &queries,
                                                          const std::vector<MotifMatrix> &known,
                                                          int most = kMostMatches);

// A known motif's label: "name (id)", or the id alone when it has no other name.
std::string motifLabel(const MotifMatrix &m);
