#include "job.h"

#include <cstdlib>
#include <unistd.h>

#include "output.h"
#include "stagedoutput.h"

FatalPath fatalPath;

void startScript(const char *jobID) {
  // What was written to standard output must reach it before the process is
  // replaced; the exit handlers that remove unfinished outputs do not run.
  fflush(stdout);
  discardStagedOutputs();
  execl("./Tolvexmail.pl", "Tolvexmail", jobID, static_cast<char *>(nullptr));
  fprintf(stderr, "Can't start the notification script ./Tolvexmail.pl.\n");
  exit(1);
}
