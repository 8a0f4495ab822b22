#include "motifbatches.h"

#include <algorithm>

// Bytes of a batch's scan matrices and tables, and the motifs added at a
// time until it holds them.
constexpr size_t kMotifBatchBytes = (size_t)160 << 20;
constexpr size_t kMotifPiece = 64;

ScanSet nextMotifBatch(const std::vector<MotifMatrix> &motifs, size_t *next, const std::array<double, 4> &f,
                       double pmax, int threads) {
  ScanSet set;
  size_t from = *next;
  while (*next < motifs.size() && (*next == from || scanSetBytes(set) < kMotifBatchBytes)) {
    size_t to = std::min(motifs.size(), *next + kMotifPiece);
    std::vector<MotifMatrix> piece(motifs.begin() + (long)*next, motifs.begin() + (long)to);
    appendScanMatrices(&set, makeScanMatrices(piece, f, pmax, threads));
    *next = to;
  }
  return set;
}
