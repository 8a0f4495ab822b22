// The builds of every kernel that has a SIMD form: a portable one, which runs
// on every processor, and an AVX2 one of the same source. The stages call
// them through dispatch.h; the tests call both builds directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "seedplanes.h"

// Seed stage: the match masks of seed against the windows of chunks [c0, c1)
// (seedMatchMasks in dispatch.h).
void seedMatchMasksPortable(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1,
                            uint64_t *fwd, uint64_t *rev);
void seedMatchMasksAvx2(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1, uint64_t *fwd,
                        uint64_t *rev);

// Window background scores: out[i] = ((0 + term[i]) + term[i + 1]) + ...
// + term[i + w - 1] for nWin windows (windowSums in dispatch.h).
void windowSumsPortable(const double *term, int nWin, int w, double *out);
void windowSumsAvx2(const double *term, int nWin, int w, double *out);

// Scan stage: the 32-window test's limits (quantLimits in dispatch.h).
void quantLimitsPortable(const double *bg, int n, double cut, int width, int8_t *out);
void quantLimitsAvx2(const double *bg, int n, double cut, int width, int8_t *out);
