/*
 * Keeps one terminal line up to date: startProgress resets the state, writeProgress redraws from a
 * leading carriage return, and endProgress blanks the width the last write recorded.
 */
#include "progress.h"

#include <cstdio>
#include <ctime>
#include <unistd.h>

static int64_t nowNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

void startProgress(Progress &p, const char *label, uint64_t total, bool wanted) {
  p = Progress();
  p.on = wanted && isatty(STDOUT_FILENO);
  p.label = label;
  p.total = total;
}

void writeProgress(Progress &p, uint64_t done) {
  int value = p.total ? (int)(done >= p.total ? 100 : done * 100 / p.total) : (int)(done >> 20);
  if (value == p.shown) return;
  int64_t t = nowNs();
  // The first write (shown is -1) never waits. A change dropped here leaves shown alone, so a
  // later call can still write it.
  if (p.shown >= 0 && t - p.lastNs < 100000000) return;
  p.shown = value;
  p.lastNs = t;
  char line[128];
  int n = p.total ? snprintf(line, sizeof line, "\r%s %3d%%", p.label, value)
                  : snprintf(line, sizeof line, "\r%s %d MB", p.label, value);
  // snprintf returns the length it wanted, which a long label can push past the buffer.
  if (n >= (int)sizeof line) n = (int)sizeof line - 1;
  fwrite(line, 1, (size_t)n, stdout);
  fflush(stdout);
  p.width = n - 1;
}

void endProgress(Progress &p) {
  if (p.on && p.width > 0) {
    char line[130];
    int n = p.width < 126 ? p.width : 126;
    line[0] = '\r';
    for (int i = 1; i <= n; i++) line[i] = ' ';
    line[n + 1] = '\r';
    fwrite(line, 1, (size_t)n + 2, stdout);
    fflush(stdout);
  }
  p.on = false;
  p.width = 0;
}
