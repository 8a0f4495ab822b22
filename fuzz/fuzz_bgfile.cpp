// The background model reader on arbitrary bytes: it must fill the table or
// stop through errorExit, never read out of bounds or hit undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bgfile.h"
#include "encoding.h"
#include "fatal_throw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // fmemopen reads the bytes as they are, NULs included; a copy because it
  // wants a writable buffer, and a non-empty one.
  std::vector<char> buf(data, data + size);
  buf.push_back('\0');
  FILE *f = fmemopen(buf.data(), size ? size : 1, "r");
  if (!f) return 0;
  if (size == 0) fgetc(f);  // at the end, like an empty file
  double table[kMarkovCells] = {};
  try {
    readBgFreq(f, table);  // closes f
  } catch (const FatalError &) {
    fclose(f);
  }
  return 0;
}
