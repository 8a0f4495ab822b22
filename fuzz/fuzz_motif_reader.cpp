// The motif file reader on arbitrary bytes: it must read every motif or
// refuse the file with one line, never read out of bounds or hit undefined
// behaviour; what it reads must be usable by the comparison and the scanner.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "motifcompare.h"
#include "motiffile.h"
#include "sitescan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<MotifMatrix> got;
  std::string error;
  if (!parseMotifText(text, "fuzz", &got, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos || !got.empty()) abort();
    return 0;
  }
  if (got.empty()) abort();
  for (const MotifMatrix &m : got) {
    if (m.cols.empty() || m.cols.size() > (size_t)kMaxMotifColumns) abort();
    for (const ProbColumn &c : m.cols) {
      double sum = 0;
      for (double p : c) {
        if (!(p >= 0 && p <= 1)) abort();
        sum += p;
      }
      if (std::fabs(sum - 1) > 1e-9) abort();
    }
  }
  // Small ones through the scanner and the comparison too.
  if (got.size() <= 4 && got[0].cols.size() <= 20) {
    ScanSet set = makeScanSet(got, {0.3, 0.2, 0.2, 0.3}, 1e-3);
    std::vector<uint8_t> codes(64);
    for (size_t i = 0; i < codes.size(); i++) codes[i] = (uint8_t)(i * 7 % 5);
    std::vector<ScanHit> hits;
    scanCodes(set, codes.data(), (int64_t)codes.size(), (int64_t)codes.size(), &hits);
    matchMotifs({got[0].cols}, got);
  }
  return 0;
}
