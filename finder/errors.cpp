// Tolvex's fatal-error path. Local mode: the message on standard error,
// exit 1. Job mode: the message into the output stream, which is closed, and
// the notification script takes the process over.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"
#include "options.h"
#include "output.h"
#include "run.h"

void errorExit(const char *fmt, ...) {
  FILE *dest = input.local ? stderr : streams.out;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(dest, fmt, ap);
  va_end(ap);
  fputc('\n', dest);
  if (input.local) exit(1);
  endJob(streams.out, input.jobID);
}

void errorExitOnStderr(const char *message) {
  fprintf(stderr, "%s\n", message);
  if (input.local) exit(1);
  endJob(streams.out, input.jobID);
}

void endWithText(const char *text) { writeAndExit(text); }
