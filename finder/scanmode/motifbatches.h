// Scan mode's batches of motifs: a database of any size is scanned in
// bounded memory, the input read once per batch.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "motifmatrix.h"
#include "sitescan.h"

// The scan matrices of the next batch of motifs, from motifs[*next] on, on
// the background f with the p-value cut pmax: pieces of 64 motifs while the
// matrices and tables take less than 160 MiB together (a piece more at
// most). *next moves past them.
ScanSet nextMotifBatch(const std::vector<MotifMatrix> &motifs, size_t *next, const std::array<double, 4> &f,
                       double pmax, int threads);
