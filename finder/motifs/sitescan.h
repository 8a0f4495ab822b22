// Scanning base codes with a set of motifs on both strands. Each motif is two
// score matrices (its columns and their reverse complement, both applied to
// the forward window). A window is reported when its integer score reaches
// the matrix's threshold. Most windows are ruled out by one table lookup: for
// the first kPrefix bases, a bit per matrix says whether any completion could
// still reach the threshold.
#pragma once
#include <cstdint>
#include <vector>

#include "sitepvalue.h"

constexpr int kPrefix = 8;  // bases of the lookup (4^8 entries of 64 bits: 512 KiB a group)

struct ScanSet {
  std::vector<ScoreMatrix> mats;  // motif k: mats[2k] forward strand, mats[2k + 1] reverse
  std::vector<int32_t> threshold; // the lowest integer score reported, per matrix
  int maxWidth = 0;
  // Groups of up to 64 matrices: group g's table holds bit j for matrix 64g + j.
  std::vector<std::vector<uint64_t>> prefixPass;
};

// The matrices of the motifs under background f, and their thresholds for
// sites with a p-value below pmax.
ScanSet makeScanSet(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f, double pmax);

struct ScanHit {
  int64_t start;   // window start, from the beginning of the codes scanned
  int32_t matrix;  // index into mats
  int32_t steps;   // integer score
};

// Appends every window of codes[0..n) that starts before `starts` (and fits
// in n) and reaches its matrix's threshold, ordered by start, then matrix.
// Codes above 3 (a letter other than A, C, G, T) hold no site.
void scanCodes(const ScanSet &set, const uint8_t *codes, int64_t n, int64_t starts,
               std::vector<ScanHit> *hits);
