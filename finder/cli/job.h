// The end of a run in job mode: the process handed to the notification
// script, once the report stream is closed.
#pragma once
#include <cstdio>

// Replaces the process by ./Tolvexmail.pl (argument zero "Tolvexmail", the
// job identifier as its one argument). When that fails: one line on standard
// error, exit 1.
[[noreturn]] void startScript(const char *jobID);
