// Windows packed two bits a base into one 64-bit word (width 25 takes 50
// bits): base j of the window in bits 2j and 2j + 1.
#pragma once
#include <cstdint>

// Packs the w codes (0..3) at codes[0..w).
uint64_t packWindow(const uint8_t *codes, int w);
