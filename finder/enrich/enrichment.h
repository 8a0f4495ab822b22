// Which motifs of a database are enriched in a set of sequences against
// controls. A sequence has a site of a motif when its best window, either
// strand, reaches the motif's threshold: the score whose exact site p-value
// is below one of a few levels. Every sequence, positive or control, is
// read once for all motifs together; each motif's counts at every level come
// out of that one pass.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "bestsite.h"
#include "centrality.h"
#include "motifmatrix.h"
#include "packedbest.h"
#include "significance.h"

// Site p-value levels a threshold is chosen among.
const std::vector<double> &enrichLevels();

// Below this many positives a held-out fifth is too small to count on: the
// threshold is chosen on every sequence and the p-value pays for the choice
// (times the number of levels).
constexpr int64_t kEnrichSplitLeast = 500;

// Whether sequence i of a set is held out: every fifth, from the fifth on.
inline bool heldOutIndex(int64_t i) { return i % 5 == 4; }

// The matrices and integer thresholds of every database motif under one
// order-0 background.
struct MotifPanel {
  std::vector<ScoreMatrix> mats;              // motif k: 2k forward, 2k + 1 reverse complement
  std::vector<BestScorer> scorers;            // one a motif, over mats
  std::vector<std::vector<int32_t>> thresholds;  // per motif, per level: the lowest score counted
  std::vector<double> levels;
  std::vector<PackedGroup> groups;  // the motifs scored four at a time (same width)
  std::vector<int> alone;           // the others, scored one at a time
  MotifPanel() = default;
  MotifPanel(const MotifPanel &) = delete;  // the scorers point into mats
  MotifPanel &operator=(const MotifPanel &) = delete;
};

// Builds the panel on the threads. Each strand's threshold is its own
// matrix's; the reverse strand's scores are shifted onto the forward one's
// threshold at the first level (the same at every level under a background
// that is its own complement).
void makeMotifPanel(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f,
                    const std::vector<double> &levels, int threads, MotifPanel *panel);

// One set of sequences of the pass, with the part each belongs to.
struct PassSeqs {
  const CodeSeqs *seqs;
  std::vector<uint8_t> part;  // per sequence: 0 or 1 (training / held out)
  bool positive;              // positives also give the centrality counts
};

// The counts of the pass: hits[((motif * 4) + group) * levels + level], the
// groups positives of part 0, of part 1, controls of part 0, of part 1; and
// with centrality, central[motif * levels + level] over every positive.
struct PassCounts {
  std::vector<int64_t> hits;
  std::vector<CentralCounts> central;
};

// Scans every sequence of positives and controls with every motif once, on
// the threads; the counts do not depend on their number. Centrality counts
// are made when halfWidths is not empty.
PassCounts countPass(const MotifPanel &panel, const PassSeqs &positives, const PassSeqs &controls,
                     const std::vector<int> &halfWidths, int threads);

// One database motif's test.
struct EnrichRow {
  int motif = 0;
  int level = 0;                 // index of the threshold's level
  int64_t hits = 0, total = 0;   // positives counted, and of them with a site
  int64_t controlHits = 0, controlTotal = 0;
  double log10p = 0;             // one-sided Fisher exact test (with the levels' factor in-sample)
  double log10E = 0;             // p times the number of database motifs
  double log10q = 0;             // Benjamini-Hochberg
  bool centred = false;
  double centralityLog10p = 0;   // when centred
  int halfWidth = 0;             // the central window's half-width chosen
};

struct EnrichResult {
  std::vector<EnrichRow> rows;  // in database order
  std::vector<int> byE;         // the smallest E first, ties in database order
  bool split = false;           // counted on the held-out part (else on every sequence)
  bool centred = false;         // the centrality was counted
  int64_t positives = 0, controls = 0;  // in all
};

// The test of every motif from the pass's counts: the level with the
// smallest Fisher p on the training part (the first on a tie), counted on
// the held-out part when split; else chosen and counted on every sequence.
EnrichResult enrichFromCounts(const MotifPanel &panel, const PassCounts &counts, int64_t positives[2],
                              int64_t controls[2], bool split, const std::vector<int> &halfWidths);

// log10 q-values by Benjamini-Hochberg of log10 p-values over their number.
std::vector<double> log10BenjaminiHochberg(const std::vector<double> &log10p);

// Twice each positive's best-site centre's distance from its centre, for
// the positives with a site of motif k at the level given.
std::vector<int64_t> bestSiteOffsets(const MotifPanel &panel, int motif, int level, const CodeSeqs &positives);

// A motif's most probable letter at each position (A, C, G, T on a tie).
std::string consensusOf(const MotifMatrix &m);
