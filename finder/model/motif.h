// The motif model: a gap-free block of columns counted from equally long
// sites, and its score against the background.
#pragma once
#include <cmath>
#include <cstdint>

#include "seq.h"
#include "settings.h"

// One base of one column.
struct Cell {
  int count;    // counted sites with this base in this column
  double logp;  // log-probability as calcBlkLog last computed it
};

// Column block: the four cells of one column, indexed by base code.
typedef Cell Column[4];

// One site: a window of a sequence, on either strand. Its position follows
// from its codes (sitePos): scanning keeps millions of sites, and 32 bytes a
// node instead of 40 keeps a large run within its memory budget, while
// refinement, which walks every site again and again, still finds the codes
// in the node itself.
struct Align {
  Seq *seq;               // the sequence it lies in (not owned)
  const uint8_t *codes;   // its first code inside fwd or rev (not owned)
  double bgScore;         // the window's background log-likelihood
  Align *next;            // next site, null at the end
};

// The site's signed position: k + 1 for forward window k, -(k + 1) for
// reverse-complement window k.
inline int sitePos(const Align *a) {
  uintptr_t c = reinterpret_cast<uintptr_t>(a->codes);
  uintptr_t f = reinterpret_cast<uintptr_t>(a->seq->fwd);
  if (c >= f && c - f < (uintptr_t)a->seq->len) return (int)(c - f) + 1;
  return -(int)(c - reinterpret_cast<uintptr_t>(a->seq->rev)) - 1;
}

// The site's 1-based first base on the forward strand and its strand: the
// report's "f"/"r" number.
inline int siteStart(const Align *a, int width, bool *forward) {
  int pos = sitePos(a);
  *forward = pos > 0;
  return pos > 0 ? pos : reverseWindowStart(-pos - 1, a->seq->len, width);
}

// One candidate motif.
struct Motif {
  Column *cells;    // width columns
  double score;     // the value of the latest evaluation
  double bgSum;     // sum of bgScore over the counted sites
  char *con;        // consensus (filled by the report)
  char *rcon;       // reverse-complement consensus
  char *deg;        // degenerate consensus
  char *rdeg;       // reverse-complement degenerate consensus
  Align *head;      // first site, null when empty
  Align *tail;      // last site, null when empty
  int siteNum;      // sites counted into cells
  int lastSiteNum;  // siteNum when the last refinement pass began on it
  int seeded;       // 1 once a seed motif has been put into a candidate slot
};

// Creates a fresh motif in *slot: score -1000, no sites, zeroed columns, the
// four strings terminated at index width.
void initMotif(Motif **slot, int width);

// Frees a motif with its sites, columns and strings (the run itself never
// does; tests and fuzzers do).
void freeMotif(Motif *m);

// Empties a motif: score, bgSum, siteNum, counts and logp to 0, sites freed.
// lastSiteNum and the strings stay.
void clearMotif(Motif *m, const Input *in);

// Frees a site node that no list holds any more (kept for reuse by addAlign).
void releaseAlign(Align *a);

// Appends a site to the list; the counts are not touched. codes must be the
// window that seq and pos name (the node keeps codes, pos follows from it).
void addAlign(Seq *seq, int pos, const uint8_t *codes, double bgScore, Motif *m);

// A motif's background sum after counting a window of background score
// bgScore in (weight +1) or out (-1).
inline double countedBg(double bgSum, double bgScore, int weight) {
  return weight * bgScore + bgSum;
}

// Counts a window in (weight +1) or out (-1): bgSum, siteNum and one cell
// of every column. The site list, logp and score are not touched.
void addSegment(Motif *m, const uint8_t *codes, int width, double bgScore, int weight);

// The rules of a motif's evaluation, each written once: the fast stages
// call them, so their scores are the same doubles.
//
// A cell's log-probability: count sites of n with the base, smoothed by the
// base's pseudocount.
inline double cellLogp(int count, double pseudo, int n, double pseudoSum) {
  return log((count + pseudo) / (n + pseudoSum));
}

// The logarithm the score of n sites is scaled by: log((double)n) without
// expBases, log(expBases) with it.
inline double scoreFactorLog(const Input *in, int n) {
  return in->expBases == 0 ? log((double)n) : log(in->expBases);
}

// Log-likelihood of N motifs' sites under their own columns: for each, the
// sum of count * logp over the columns and, within a column, bases A, C, G,
// T. With N > 1 the sums (independent chains of additions) run side by side.
template <int N>
inline void siteLikelihoods(Column *const *cells, int width, double *sums) {
  for (int k = 0; k < N; k++) sums[k] = 0;
  for (int i = 0; i < width; i++)
    for (int b = 0; b < 4; b++)
      for (int k = 0; k < N; k++) sums[k] += cells[k][i][b].count * cells[k][i][b].logp;
}

// The score of a motif of siteNum > 0 sites whose log-likelihood under its
// own columns is l, given scoreFactorLog of siteNum: stored in score and
// returned.
double storeScoreWith(Motif *m, const Input *in, double l, double logFactor);

// The same with the factor computed.
double storeScore(Motif *m, const Input *in, double l);

// Evaluates the motif, stores the result in score and returns it. No sites:
// 0 without recomputing logp.
double motifInfo(Motif *m, const Input *in);

// Recomputes logp from the counts of n sites, then returns the sum of
// count * logp over the columns and, within a column, bases A, C, G, T.
double blkMtfScore(Column *cells, const Input *in, int width, int n);

// logp[i][b] = ln((count[i][b] + pseudo[b]) / (n + pseudoSum)).
void calcBlkLog(Column *cells, int n, int width, const double *pseudo, double pseudoSum);

// Log-likelihood of a window under the columns' current logp.
double seqMtfScore(const uint8_t *codes, int width, const Column *cells);
