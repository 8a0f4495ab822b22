#include "streams.h"

#include "output.h"

Streams streams;

bool closeReport(Streams *st) {
  FILE *out = st->out;
  st->out = stderr;  // what is said from here on goes to standard error
  if (out == stdout) return flushChecked(stdout);
  if (!st->report.f || out != st->report.f) return closeChecked(out);
  return finishStaged(&st->report) && commitStaged(&st->report);
}
