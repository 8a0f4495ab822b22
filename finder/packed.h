// Windows packed two bits a base into one 64-bit word (width 25 takes 50
// bits): base j of the window in bits 2j and 2j + 1. Mismatches between two
// words are counted with an XOR, a fold of the bit pairs and a popcount.
#pragma once
#include <cstdint>

// Packs the w codes (0..3) at codes[0..w).
uint64_t packWindow(const uint8_t *codes, int w);

// The packed reverse complement of a packed window of width w.
uint64_t reverseComplementWord(uint64_t word, int w);

// Number of bases at which two packed windows differ.
inline int wordMismatches(uint64_t a, uint64_t b) {
  uint64_t x = a ^ b;
  return __builtin_popcountll((x | x >> 1) & 0x5555555555555555ULL);
}
