// The background model reader on arbitrary bytes: it must fill the table or
// stop through errorExit, never read out of bounds or hit undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bgfile.h"
#include "encoding.h"
#include "fatal_throw.h"
#include "memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> buf;
  FILE *f = memoryStream(buf, reinterpret_cast<const char *>(data), size);
  double table[kMarkovCells] = {};
  try {
    readBgFreq(f, table);  // closes f
  } catch (const FatalError &) {
    fclose(f);
  }
  return 0;
}
