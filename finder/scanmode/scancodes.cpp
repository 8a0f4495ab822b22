#include "scancodes.h"

#include <algorithm>

size_t encodeLetters(const char *letters, size_t n, uint8_t *codes) {
  // The largest code first, so that the common case costs one pass.
  uint8_t worst = 0;
  for (size_t i = 0; i < n; i++) {
    codes[i] = kScanCode.code[(unsigned char)letters[i]];
    worst = std::max(worst, codes[i]);
  }
  if (worst == kNotSequenceCode)
    for (size_t i = 0; i < n; i++)
      if (codes[i] == kNotSequenceCode) return i;
  return n;
}
