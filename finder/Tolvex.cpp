// Tolvex: finds over-represented DNA motifs in a set of sequences, seeded
// from the first (top) sequences and scored against a Markov background.
// Built a second time as Tolvex-ref, with the straightforward one-thread
// search stages: the yardstick that the fast stages are tested against; and
// a third time as Tolvex-portable, the fast stages with their portable
// kernels only (no AVX2), so that the tests run those on every machine.
#include <sys/time.h>

#include "dispatch.h"
#include "encoding.h"
#include "options.h"
#include "run.h"

int main(int argc, char **argv) {
  struct timeval start;
  gettimeofday(&start, nullptr);
  initRand();
  parseInput(&input, &streams, argc, argv);
  printBanner(streams.out);
#if defined(TOLVEX_REFERENCE)
  runSearch(&input, &streams, true);
#else
#if defined(TOLVEX_PORTABLE_KERNELS)
  useKernels(kPortableKernels);
#endif
  runSearch(&input, &streams, false);
#endif
  return finishUp(start, streams.out, &streams.extras);
}
