// Checked end of an output stream: a full disk is an error, not a success.
#pragma once
#include <cstdio>
#include <sys/stat.h>

extern const char *const kWriteErrorMessage;

// Flushes and closes the stream (standard streams included); false when any
// write to it failed.
bool closeChecked(FILE *f);

// Flushes without closing; false when any write to it failed.
bool flushChecked(FILE *f);

// Writes text to standard output and ends the process: exit 0, or exit 1 with
// the write-error message when standard output could not take it.
[[noreturn]] void writeAndExit(const char *text);

// Opens a file for writing like fopen(name, "w") but without emptying it, so
// that the caller can first make sure it is not one of its inputs. Null when
// the file cannot be opened; outOfMemory() when its stream cannot be
// allocated.
FILE *createOutput(const char *name);

// True when both are the same regular file (device and inode): emptying the
// one destroys the other. The same device named twice (/dev/null, a terminal)
// is harmless.
bool sameRegularFile(const struct stat &a, const struct stat &b);
