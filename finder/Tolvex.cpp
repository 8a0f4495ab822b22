// Tolvex: finds over-represented DNA motifs in a set of sequences, seeded
// from the first (top) sequences and scored against a Markov background.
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
  runSearch(&input, false);
  return finishUp(start, input.out);
}
