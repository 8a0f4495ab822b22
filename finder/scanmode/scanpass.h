// One pass of scan mode over its input, for one batch of motifs: the input
// streamed in batches of letters, each batch's tasks encoded, scanned and
// made into rows on the threads, the rows kept in a row file in input order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "bedfile.h"
#include "motifmatrix.h"
#include "readinput.h"
#include "scantable.h"
#include "settings.h"
#include "sitescan.h"

// What every pass of a scan shares.
struct ScanPlan {
  const Input *in = nullptr;
  const InputFiles *files = nullptr;  // the --peaks windows in memory, when made
  int threads = 1;
  size_t carry = 0;   // letters a batch gives again to the next: the widest motif's, less one
  int spooled = -1;   // standard input kept in a file (spoolStandardInput), else -1
  const std::vector<MotifMatrix> *motifs = nullptr;
  bool bed = false;   // rows with BED lines (--scan-bed)
  const std::vector<GenomeSpan> *spans = nullptr;  // the --peaks windows, else empty
};

// What the passes gather for the table (writeScanRows).
struct ScanRows {
  std::vector<FILE *> parts;  // a row file a pass, each in input order
  PValueCounts counts;        // the p-values of every row
  std::unordered_map<int64_t, int64_t> lengths;  // of each sequence that went on past a batch
  bool any = false;           // a letter was read
};

// Scans the input with set, the matrices of motifs[first] on (their lookup
// tables built once the input proves long enough to pay for them), into a
// row file of its own appended to rows->parts. An input without a letter
// ends the run: "No sequences in input sequence file.".
void scanMotifBatch(const ScanPlan &plan, ScanSet *set, size_t first, ScanRows *rows);
