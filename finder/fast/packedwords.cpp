/*
 * Packs base codes into a word and reverse-complements such words, a code's complement being 3 -
 * code.
 */
#include "packedwords.h"

#include "testing.h"

uint64_t packWindow(const uint8_t *codes, int w) {
  uint64_t word = 0;
  for (int j = 0; j < w; j++) word |= (uint64_t)codes[j] << (2 * j);
  return word;
}

uint64_t reverseComplementWord(uint64_t word, int w) {
  uint64_t rc = 0;
  // With w = 2, word 4 (codes 0, 1) gives 14 (codes 2, 3).
  for (int j = 0; j < w; j++) rc |= (3 - ((word >> (2 * j)) & 3)) << (2 * (w - 1 - j));
  return rc;
}
