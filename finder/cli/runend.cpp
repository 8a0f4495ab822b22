#include "runend.h"

#include "extras.h"
#include "job.h"
#include "output.h"
#include "stagedoutput.h"

#ifndef TOLVEX_CONTACT_NAME
#define TOLVEX_CONTACT_NAME "the Tolvex maintainers"
#endif
#ifndef TOLVEX_CONTACT_ADDRESS
#define TOLVEX_CONTACT_ADDRESS "tolvex@example.org"
#endif

// Local mode: the elapsed whole seconds as hours, minutes and seconds. Job
// mode: the thanks and the contact line.
static void closingLines(FILE *out, const struct timeval &start, bool local) {
  if (local) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    long elapsed = (long)(now.tv_sec - start.tv_sec);
    fprintf(out, "Total time %d:%d:%d.\n", (int)(elapsed / 3600), (int)(elapsed % 3600 / 60),
            (int)(elapsed % 60));
    fflush(out);
  } else {
    fputs("\nThanks for using Tolvex. \n", out);
    fprintf(out, "For questions, please contact %s at %s.\n", TOLVEX_CONTACT_NAME, TOLVEX_CONTACT_ADDRESS);
  }
}

int endRun(Streams *st, const Input *in, const RunEnding &how) {
  if (how.start) closingLines(st->out, *how.start, in->local);
  if (how.table == stdout) st->out = stdout;
  // A run whose report could not be written leaves the old report and the
  // old extra outputs; the report goes in place first, then the others.
  bool ok = flushChecked(stdout);
  if (ok) {
    ok = closeReport(st);
    if (ok) commitExtraOutputs(st->extras);
  } else {
    discardStaged(&st->report);
  }
  ok = flushChecked(stdout) && ok;
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  if (!in->local) startScript(in->jobID);
  return 0;
}
