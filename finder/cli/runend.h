// The end of every run (a search, a scan, a comparison), after its report's
// last line: the closing lines, the report and the extra outputs put in
// place, the report stream closed, then in job mode the notification script.
#pragma once
#include <cstdio>
#include <sys/time.h>

#include "settings.h"
#include "streams.h"

// What differs between the runs' ends.
struct RunEnding {
  // The search: its start, for the elapsed-time line (local mode) or the
  // closing lines (job mode). Null for a table (scan, comparison): none.
  const struct timeval *start = nullptr;
  // A table's stream: when it is standard output, that is the stream ended.
  FILE *table = nullptr;
};

// Ends the run as `how` says, in the mode of `in` (local; job mode: jobID).
// A run whose report or standard output could not be written whole puts
// none of its files in place (the old ones stay). Returns the exit status:
// 0, or 1 after a write error (one line on standard error); in job mode the
// script takes the process over, or it exits 1 when it cannot be started.
int endRun(Streams *st, const Input *in, const RunEnding &how);

// The search's end: local mode the elapsed-time line, job mode the closing
// lines, then endRun.
inline int finishUp(const struct timeval &start, Streams *st, const Input *in) {
  RunEnding how;
  how.start = &start;
  return endRun(st, in, how);
}
