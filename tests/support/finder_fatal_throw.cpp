// The motif finder's other ways to end a run early (a fatal error on standard
// error, --help and --version), throwing like errorExit does here, so that
// tests and fuzzing get control back instead of a process end.
#include "fatal_throw.h"
#include "errors.h"

void errorExitOnStderr(const char *message) { throw FatalError(message); }

void endWithText(const char *text) { throw FatalError(text); }
