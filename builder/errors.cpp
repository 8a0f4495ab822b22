// The builder's fatal-error path: the message on standard output, exit 1.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"

void errorExit(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  putchar('\n');
  exit(1);
}
