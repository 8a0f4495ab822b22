// Tolvex: finds over-represented DNA motifs in a set of sequences, seeded
// from the first (top) sequences and scored against a Markov background.
// Built a second time as Tolvex-ref, with the straightforward one-thread
// search stages: the yardstick that the fast stages are tested against; and
// a third time as Tolvex-portable, the fast stages with their portable
// kernels only (no AVX2), so that the tests run those on every machine.
#include <new>
#include <sys/time.h>

#include "comparerun.h"
#include "dispatch.h"
#include "encoding.h"
#include "fatal.h"
#include "job.h"
#include "options.h"
#include "run.h"
#include "runend.h"
#include "scanrun.h"
#include "threads.h"

// Every allocation that fails ends the run with "Out of memory." through
// errorExit (so in job mode the message goes into the report stream and the
// notification script runs). The mapped arrays and malloc'd blocks call it
// where they fail; operator new calls the handler below. On the thread that
// runs the program it ends the run at once, throwing nothing (under a cap so
// tight that the exception could not be allocated either); on a task of
// parallelFor it throws std::bad_alloc, which parallelFor hands to this
// thread once the workers have stopped, and main catches it. The message is a
// literal and the streams' buffers exist (or stdio does without), so saying
// it allocates nothing that can fail badly.
static void outOfMemoryHandler() {
  if (inParallelTask()) throw std::bad_alloc();
  exitOutOfMemory();
}

int main(int argc, char **argv) {
  std::set_new_handler(outOfMemoryHandler);
  try {
    struct timeval start;
    gettimeofday(&start, nullptr);
    initRand();
    fatalPath.settings = &input;  // the mode as the options set it, and the report stream
    fatalPath.streams = &streams;
    parseInput(&input, &streams, argc, argv);
    if (input.compareMode) return runCompare(&input, &streams);
    readPeakInput(&input, &streams);
    if (input.scanMode) return runScan(&input, &streams);
    printBanner(streams.out);
#if defined(TOLVEX_REFERENCE)
    runSearch(&input, &streams, true);
#else
#if defined(TOLVEX_PORTABLE_KERNELS)
    useKernels(kPortableKernels);
#endif
    runSearch(&input, &streams, false);
#endif
    return finishUp(start, &streams, &input);
  } catch (const std::bad_alloc &) {
    exitOutOfMemory();
  }
}
