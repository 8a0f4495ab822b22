// The table of a scan and its BED file, written once every row is known:
// a row's q-value depends on the p-values of all of them. The rows wait in
// temporary files (one per batch of motifs, each in input order) and are
// merged into input order when written.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "motifmatrix.h"

// One row as the scan makes it.
struct ScanRow {
  int64_t seq = 0;     // the sequence's number in the file, from 0
  int64_t start = 0;   // the window's start in the sequence, from 0
  int32_t matrix = 0;  // 2 x the motif's number in the database, + 1 on the reverse strand
  double p = 1;
  std::string head;    // the table's columns before the q-value, each followed by a tab
  std::string site;    // the last column
  // The BED line: none, placed (chrom and bedStart final) or placed at the
  // end (chrom is the sequence's name, placed once its length is known).
  enum { kNoBed, kPlaced, kPlacedAtEnd } bed = kNoBed;
  std::string chrom;
  int64_t bedStart = 0;
  int32_t width = 0, bedScore = 0;
  bool bedReverse = false;
};

// Appends the row to a buffer of rows in the temporary files' form.
void appendScanRow(std::string *rows, const ScanRow &r);

// The p-values of the rows, as sorted distinct values and their counts, so
// that the memory they take grows with the distinct values alone; beyond
// `most` of them they go to temporary files, a sorted run each, so that it
// stays bounded whatever the table's size.
struct PValueCounts {
  std::vector<std::pair<double, uint64_t>> distinct;  // ascending
  std::vector<double> pending;
  uint64_t total = 0;
  size_t most = (size_t)2 << 20;
  std::vector<FILE *> runs;  // each descending
};
void addPValue(PValueCounts *c, double p);

// The q-values as the table prints them ("%.3g"), a step of the
// non-decreasing function of p each: the rows whose p-value is at least
// lowest[k] (and below lowest[k + 1]) print text[k].
struct QSteps {
  std::vector<double> lowest;
  std::vector<std::array<char, 16>> text;
};

// The Benjamini-Hochberg q-values of the rows: q(p) = min over p' >= p of
// min(1, p' n / rank(p')), rank(p') the number of rows with a p-value of at
// most p'. Empties the counts.
QSteps benjaminiHochberg(PValueCounts *c);

// The printed q-value of a row's p-value.
const char *qText(const QSteps &q, double p);

// An unnamed temporary file (in TMPDIR, else /tmp) for rows.
FILE *openRowFile();

// Files of rows merged into one when there are `most` of them or more, so
// that a database of any size holds a few files open.
void combineRowFiles(std::vector<FILE *> *parts, size_t most);

// The rows of the files merged into input order (sequence, start, matrix),
// each written to `table` with its q-value and, where it has one, its BED
// line to `bed`. lengths holds the length of every sequence whose rows are
// placed at the end.
void writeScanRows(const std::vector<FILE *> &parts, PValueCounts *counts,
                   const std::unordered_map<int64_t, int64_t> &lengths, const std::vector<MotifMatrix> &motifs,
                   FILE *table, FILE *bed);
