// Scanning base codes with a set of motifs on both strands. Each motif is two
// score matrices (its columns and their reverse complement, both applied to
// the forward window). A window is reported when its integer score reaches
// the matrix's threshold. Most windows are ruled out by two table lookups,
// one for the window's first kPrefix bases and one for the kPrefix after
// them: a few bits per matrix tell whether the two halves' scores could add
// up to the threshold (see sitescan.cpp). Only the windows that pass are
// scored in full.
#pragma once
#include <cstdint>
#include <vector>

#include "sitepvalue.h"

constexpr int kPrefix = 7;  // bases of a lookup (4^7 entries of 64 bits: 128 KiB a table, in L2)
constexpr int kCuts = 2;    // steps of the test of the two halves' sum
constexpr int kGroup = 64 / (kCuts + 1);  // matrices a table serves: a bit each per test

struct ScanSet {
  std::vector<ScoreMatrix> mats;  // motif k: mats[2k] forward strand, mats[2k + 1] reverse
  std::vector<int32_t> threshold; // the lowest integer score reported, per matrix
  int maxWidth = 0;
  // Groups of up to kGroup matrices: group g's tables hold the tests of
  // matrix kGroup * g + j, for the window's bases 0..kPrefix-1 and
  // kPrefix..2kPrefix-1.
  std::vector<std::vector<uint64_t>> firstHalf, secondHalf;
};

// The matrices of the motifs under background f, and their thresholds for
// sites with a p-value below pmax, made on up to `threads` threads, with
// their lookup tables.
ScanSet makeScanSet(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f, double pmax,
                    int threads = 1);

// The same without the lookup tables: scanCodes then scores every window
// in full, which costs less than the tables (256 KiB and about 5 ms a
// group of kGroup matrices) on a few thousand bases.
ScanSet makeScanMatrices(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f, double pmax,
                         int threads = 1);
void buildScanTables(ScanSet *set, int threads = 1);

// Bytes a set's matrices take, and its tables once built.
size_t scanSetBytes(const ScanSet &set);

// Appends the matrices of `more` (made for the motifs after those of set).
void appendScanMatrices(ScanSet *set, ScanSet &&more);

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
