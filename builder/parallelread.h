// Vardel's input read on several threads, in stretches that start at record
// boundaries (a line starting with '>'), each counted on its own and merged
// in file order, so the counts never depend on the number of threads. A
// format error is only detected here: the caller reads the input again in
// order to echo it as the one-thread reading does.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fastascan.h"

struct ParallelPlan {
  FastaForm form = FastaForm::kRestricted;
  int threads = 1;
  size_t pieceBytes = (size_t)8 << 20;  // the stretch one task is given
  bool fourLetter = false;
  // Four-letter: the random state before the input, and after it once counted.
  int32_t *drawState = nullptr;
  size_t maxRuns = (size_t)1 << 20;  // a stretch logging more fails (see FastaScan)
};

enum class ParallelResult { kCounted, kFailed, kNotApplicable };

// A plain regular file of size bytes from offset base of fd, read with pread
// by the tasks themselves. kCounted fills counts5; kFailed on a format error
// or a failed read (the input is then read again in order, which reports it).
ParallelResult readPlainParallel(int fd, uint64_t base, uint64_t size, const ParallelPlan &plan,
                                 int64_t *counts5);

// A bgzip file from the current offset of fd (a regular file): its blocks
// inflated on the plan's threads by HTSlib, the text counted in stretches on
// them too. kNotApplicable when the file is not bgzip (fd's offset is then
// where it was); kFailed as above, also for data HTSlib cannot read.
ParallelResult readBgzfParallel(int fd, const ParallelPlan &plan, int64_t *counts5);
