#include "output.h"

#include <cstdlib>

const char *const kWriteErrorMessage = "Write error: the output could not be written completely.";

bool flushChecked(FILE *f) {
  bool ok = fflush(f) == 0;
  return !ferror(f) && ok;
}

bool closeChecked(FILE *f) {
  bool ok = flushChecked(f);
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
