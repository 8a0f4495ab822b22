// Checked end of an output stream: a full disk is an error, not a success.
#pragma once
#include <cstdio>

extern const char *const kWriteErrorMessage;

// Flushes and closes the stream (standard streams included); false when any
// write to it failed.
bool closeChecked(FILE *f);

// Flushes without closing; false when any write to it failed.
bool flushChecked(FILE *f);

// Writes text to standard output and ends the process: exit 0, or exit 1 with
// the write-error message when standard output could not take it.
[[noreturn]] void writeAndExit(const char *text);
