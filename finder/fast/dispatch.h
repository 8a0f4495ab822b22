// The one place where the fast stages choose between the builds of their
// kernels (kernels.h), by the program's kernel set (kernelset.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernelset.h"
#include "seedplanes.h"

// Whether the scan stage's 32-window test runs (it has an AVX2 build only;
// without it the scan uses its finer portable estimate).
bool quantFilterAvailable();

// For the windows starting in chunks [c0, c1): bit i of word 4 (c - c0) + k
// of fwd (rev) is set when the forward (reverse-complement) window at
// position 256 c + 64 k + i differs from seed (a packed window) in at most
// maxMis bases.
void seedMatchMasks(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1, uint64_t *fwd,
                    uint64_t *rev);

// out[i] = ((0 + term[i]) + term[i + 1]) + ... + term[i + w - 1], the order
// of seqBgScore, for nWin windows.
void windowSums(const double *term, int nWin, int w, double *out);

// The limits of n windows with background log-likelihoods bg[0..n), in
// steps of the tables of this width: three steps below floor((bg + cut) /
// step), clipped to the bytes' range; -128 (which rejects nothing) for a
// value out of range or not a number. They depend on no motif, so they are
// computed once for all candidates.
void quantLimits(const double *bg, int n, double cut, int width, int8_t *out);

