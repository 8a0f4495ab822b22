// Tolvex's fatal-error path. Local mode: the message on standard error,
// exit 1. Job mode: the message into the output stream, which is closed, and
// the notification script takes the process over.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "errors.h"
#include "fatal.h"
#include "job.h"
#include "output.h"
#include "threads.h"

static std::string formatted(const char *fmt, va_list ap) {
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  std::string s(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0) vsnprintf(&s[0], (size_t)n + 1, fmt, again);
  va_end(again);
  return s;
}

static bool localMode() { return !fatalPath.settings || fatalPath.settings->local; }

// A job's end after an error: the report, message included, is put in place
// for the script to mail.
[[noreturn]] static void endReportedJob() {
  if (fatalPath.streams && !closeReport(fatalPath.streams)) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    exit(1);
  }
  startScript(fatalPath.settings->jobID);
}

void errorExit(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // On a worker the run is ended by the thread that started the work, once
  // every worker has stopped.
  if (inParallelTask()) {
    std::string message = formatted(fmt, ap);
    va_end(ap);
    throw WorkerFatal{message};
  }
  bool local = localMode();
  FILE *dest = local || !fatalPath.streams ? stderr : fatalPath.streams->out;
  vfprintf(dest, fmt, ap);
  va_end(ap);
  fputc('\n', dest);
  if (local) exit(1);
  endReportedJob();
}

void errorExitOnStderr(const char *message) {
  fprintf(stderr, "%s\n", message);
  if (localMode()) exit(1);
  endReportedJob();
}

void endWithText(const char *text) { writeAndExit(text); }
