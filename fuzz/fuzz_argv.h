// Command lines for the option-parser fuzz targets (the input's NUL bytes
// separate the arguments) and the scratch directory they run in.
#pragma once
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <string>
#include <vector>

// The arguments after the program name, or false for inputs the targets
// skip: a '/' (which could name files outside the scratch directory) or more
// than 15 arguments.
inline bool argsFromBytes(const uint8_t *data, size_t size, const char *program,
                          std::vector<std::string> &pieces) {
  for (size_t i = 0; i < size; i++)
    if (data[i] == '/') return false;
  pieces.assign(1, program);
  std::string cur;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0) {
      pieces.push_back(cur);
      cur.clear();
    } else {
      cur += (char)data[i];
    }
  }
  if (size > 0) pieces.push_back(cur);
  return pieces.size() <= 16;
}

// The option fuzzers run in a scratch directory of their own, emptied before
// every input and removed at exit.
static char scratch[PATH_MAX];

static void clearDirectory() {
  DIR *d = opendir(".");
  if (!d) abort();
  while (struct dirent *e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) remove(e->d_name);
  closedir(d);
}

static void removeScratch() {
  clearDirectory();
  if (chdir("/") == 0) rmdir(scratch);
}

// Makes the scratch directory (under TMPDIR, named after prefix) current.
inline void enterScratchDirectory(const char *prefix) {
  const char *tmp = getenv("TMPDIR");
  snprintf(scratch, sizeof scratch, "%s/%s-XXXXXX", tmp && *tmp ? tmp : "/tmp", prefix);
  if (!mkdtemp(scratch) || chdir(scratch) != 0) abort();
  atexit(removeScratch);
}
