// Tolvex-ref: Tolvex with the straightforward one-thread search stages, the
// yardstick that the fast stages are tested and timed against.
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
  runSearch(&input, true);
  return finishUp(start, input.out);
}
