/*
 * Routes each kernel call to its AVX2 or portable build, asking activeKernels() once per call, so
 * the inner loops carry no such test.
 */
#include "dispatch.h"

#include "kernels.h"

// When false, scanGroup passes null limits, which keeps buildTables and scanSequence away from the
// AVX2-only buildQuantTables and quantMayPass.
bool quantFilterAvailable() { return activeKernels() == kAvx2Kernels; }

void seedMatchMasks(const SeedPlanes &pl, uint64_t seed, size_t c0, size_t c1, uint64_t *fwd,
                    uint64_t *rev) {
  if (activeKernels() == kAvx2Kernels)
    seedMatchMasksAvx2(pl, seed, c0, c1, fwd, rev);
  else
    seedMatchMasksPortable(pl, seed, c0, c1, fwd, rev);
}

void windowSums(const double *term, int nWin, int w, double *out) {
  if (activeKernels() == kAvx2Kernels)
    windowSumsAvx2(term, nWin, w, out);
  else
    windowSumsPortable(term, nWin, w, out);
}

void quantLimits(const double *bg, int n, double cut, int width, int8_t *out) {
  if (activeKernels() == kAvx2Kernels)
    quantLimitsAvx2(bg, n, cut, width, out);
  else
    quantLimitsPortable(bg, n, cut, width, out);
}
