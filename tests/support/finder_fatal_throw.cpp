// The motif finder's second fatal-error path, throwing like errorExit does
// here, so that tests and fuzzing see the message instead of a process end.
#include "fatal_throw.h"
#include "run.h"

void errorExitOnStderr(const char *message) { throw FatalError(message); }
