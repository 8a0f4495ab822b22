// Scan mode's letter codes: A, C, G, T 0..3 in either case (the base
// encoding's), any other letter 4 (no site covers it), and a byte no
// sequence line holds (sequenceline.h) kNotSequenceCode, so that one pass
// over a task's letters both encodes them and finds such a byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "encoding.h"
#include "sequenceline.h"

constexpr uint8_t kNotSequenceCode = 5;

struct ScanCodeTable {
  uint8_t code[256];
};
constexpr ScanCodeTable makeScanCodes() {
  ScanCodeTable t{};
  for (int i = 0; i < 256; i++)
    t.code[i] = isNonSequenceByte((unsigned char)i) ? kNotSequenceCode : kBaseCode.code[i];
  return t;
}
inline constexpr ScanCodeTable kScanCode = makeScanCodes();

// Codes of letters[0..n) into codes[0..n); returns the index of the first
// letter no sequence line holds, or n.
size_t encodeLetters(const char *letters, size_t n, uint8_t *codes);
