// The end of a run in job mode (the process handed to the notification
// script, once the report stream is closed), and what the fatal path reads.
#pragma once
#include <cstdio>

#include "settings.h"
#include "streams.h"

// Replaces the process by ./Tolvexmail.pl (argument zero "Tolvexmail", the
// job identifier as its one argument). When that fails: one line on standard
// error, exit 1.
[[noreturn]] void startScript(const char *jobID);

// What errorExit reads: the mode and the job identifier (the settings as the
// options fill them, so that an error is told in the mode in force when it
// happens: an -l 0 not met yet is not), and the report stream. main sets it
// once, before the options are read; until then (and where it is not set,
// in the tests) errors are told in local mode on standard error.
struct FatalPath {
  const Input *settings = nullptr;  // local, jobID
  Streams *streams = nullptr;       // out
};
extern FatalPath fatalPath;
