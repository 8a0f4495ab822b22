// Windows a motif can score: those whose every letter is a base (A, C, G, T,
// not N, nor a soft-masked letter under --mask-lowercase). Controls with
// almost none give a motif no control hit whatever it is, and an E-value
// far smaller than its enrichment warrants.
#pragma once
#include <cstdint>

// The windows of `width` letters of codes[0..len) (0..3 bases, 4 anything
// else) that hold bases only.
int64_t usableWindows(const uint8_t *codes, int len, int width);

// Controls are too few for the statistics when their usable windows are
// under a tenth of the positives'.
constexpr int64_t kControlShare = 10;
