#include "usablewindows.h"

int64_t usableWindows(const uint8_t *codes, int len, int width) {
  int64_t n = 0;
  int run = 0;  // bases in a row ending here
  for (int i = 0; i < len; i++) {
    run = codes[i] < 4 ? run + 1 : 0;
    if (run >= width) n++;
  }
  return n;
}
