// Small file helpers shared by the unit tests.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bgfile.h"

// A descriptor reading the given bytes from the start (the file's name is
// gone already).
inline int fdWith(const std::string &bytes) {
  FILE *f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fflush(f);
  int fd = dup(fileno(f));
  fclose(f);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The model file text that printBg writes for the table.
inline std::string modelText(const double *bg) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  printBg(f, bg);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}
