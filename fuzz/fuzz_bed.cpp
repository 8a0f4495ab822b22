// The BED and narrowPeak reader on arbitrary bytes, then the ranking and
// windows of the peaks: each input is read whole or refused through
// errorExit, never out of bounds or into undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bedfile.h"
#include "fatal_throw.h"
#include "memory_stream.h"
#include "peaks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> buf;
  FILE *f = memoryStream(buf, reinterpret_cast<const char *>(data), size);
  BedSource src{"Peak file", "fuzz.bed"};
  try {
    std::vector<BedInterval> v = readBedFile(f, src);
    v = rankPeaks(std::move(v), kRankDefault, src);
    // Windows on middles (the summits are checked by the genome reading),
    // on a chromosome that just holds the interval, as the genome check asks.
    for (const BedInterval &b : v) {
      bool clipped;
      peakWindow(b, false, 100, b.end, &clipped);
      peakWindow(b, false, 0, b.end, &clipped);
    }
  } catch (const FatalError &) {
  }
  fclose(f);
  return 0;
}
