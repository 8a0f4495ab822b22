// Tolvex: finds over-represented DNA motifs in a set of sequences, seeded
// from the first (top) sequences and scored against a Markov background.
// Built a second time as Tolvex-ref, with the straightforward one-thread
// search stages: the yardstick that the fast stages are tested against.
#include <sys/time.h>

#include "encoding.h"
#include "options.h"
#include "run.h"

int main(int argc, char **argv) {
  struct timeval start;
  gettimeofday(&start, nullptr);
  initRand();
  parseInput(&input, argc, argv);
  printBanner(input.out);
#ifdef TOLVEX_REFERENCE
  runSearch(&input, true);
#else
  runSearch(&input, false);
#endif
  return finishUp(start, input.out);
}
