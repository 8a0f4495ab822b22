/*
 * Formats the message, cut at 4095 characters, and throws it as FatalError.
 */
#include "fatal_throw.h"

#include <cstdarg>
#include <cstdio>

#include "fatal.h"

void errorExit(const char *fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw FatalError(buf);
}
