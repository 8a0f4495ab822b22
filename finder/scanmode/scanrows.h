// Scan mode's rows: each hit of a task as a row of the site table, with its
// BED line, in the form the row files keep (scantable.h).
#pragma once
#include <cstddef>
#include <vector>

#include "bedfile.h"
#include "motifmatrix.h"
#include "scanbatches.h"
#include "sitescan.h"

// A row's bytes in the row files, a long sequence name not counted: the
// first guess of a batch's output.
constexpr double kRowBytes = 200;

// The rows of a task's hits, appended to o's rows and p-values. first is
// the batch's first motif: hit matrices count from there. The BED line (when
// bed): on the genome of --peaks (spans not empty: sequence k is the window
// spans[k]), else where the sequence's name places it, else in the sequence;
// a sequence that goes on past this batch is placed once its length is
// known.
void makeRows(const ScanSet &set, const std::vector<MotifMatrix> &motifs, size_t first, const FastaBatch &b,
              const ScanTask &t, const uint8_t *codes, const std::vector<ScanHit> &hits, bool bed,
              const std::vector<GenomeSpan> &spans, ScanTaskOut *o);
