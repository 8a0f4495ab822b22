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
#include <sys/stat.h>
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

// The argv array over pieces, null-terminated.
inline std::vector<char *> argvOf(std::vector<std::string> &pieces) {
  std::vector<char *> argv;
  for (std::string &s : pieces) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  return argv;
}

// Writes text to the file name in the scratch directory with open (a target
// that wraps fopen passes the real one) and fills *st with its status.
inline void writeScratchFile(FILE *(*open)(const char *, const char *), const char *name,
                             const char *text, struct stat *st) {
  FILE *f = open(name, "w");
  if (!f || fputs(text, f) < 0 || fclose(f) != 0) abort();
  if (stat(name, st) != 0) abort();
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
