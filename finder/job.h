// The end of a run in job mode: the report stream closed, then the process
// handed to the notification script.
#pragma once
#include <cstdio>

// Ends a job: closes out (a failed write: message on standard error, exit 1)
// and starts the notification script. Does not return.
[[noreturn]] void endJob(FILE *out, const char *jobID);

// Replaces the process by ./Tolvexmail.pl (argument zero "Tolvexmail", the
// job identifier as its one argument). When that fails: one line on standard
// error, exit 1.
[[noreturn]] void startScript(const char *jobID);
