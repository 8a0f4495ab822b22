/*
 * Opens output files without emptying them and turns failed writes into a result the caller can
 * test.
 */
#include "output.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "fatal.h"

const char *const kWriteErrorMessage = "Write error: the output could not be written completely.";

bool flushChecked(FILE *f) {
  // fflush reports only its own failure; ferror also recalls a write that failed earlier.
  bool ok = fflush(f) == 0;
  return !ferror(f) && ok;
}

bool closeChecked(FILE *f) {
  bool ok = flushChecked(f);
  // fclose comes first in the condition so that the stream is closed even when the flush failed.
  return fclose(f) == 0 && ok;
}

void writeAndExit(const char *text) {
  fputs(text, stdout);
  if (!flushChecked(stdout)) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    exit(1);
  }
  exit(0);
}

FILE *createOutput(const char *name) {
  int fd = open(name, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  if (!f) {  // only when its FILE cannot be allocated
    close(fd);
    outOfMemory();
  }
  return f;
}

bool sameRegularFile(const struct stat &a, const struct stat &b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
