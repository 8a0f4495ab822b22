// The motif finder's ways to end a run early besides errorExit (fatal.h).
#pragma once

// A fatal error with no output stream to carry its message (an -o that
// cannot be opened or emptied): the message goes to standard error in either
// mode, then the run ends as errorExit ends it (local mode exit 1, job mode
// the notification script). Defined beside errorExit; tests and fuzzing
// link a version that throws instead.
[[noreturn]] void errorExitOnStderr(const char *message);

// Ends the run after --help or --version: the text on standard output, exit
// 0 (writeAndExit). Defined beside errorExit; tests and fuzzing link a
// version that throws, so that the caller gets control back.
[[noreturn]] void endWithText(const char *text);
