#include "output.h"

const char *const kWriteErrorMessage = "Write error: the output could not be written completely.";

bool flushChecked(FILE *f) {
  bool ok = fflush(f) == 0;
  return !ferror(f) && ok;
}

bool closeChecked(FILE *f) {
  bool ok = flushChecked(f);
  return fclose(f) == 0 && ok;
}
