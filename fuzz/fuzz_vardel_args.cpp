// Vardel's option parser on arbitrary command lines (the arguments are the
// NUL-separated pieces of the input). It runs in a scratch directory of its
// own, and arguments holding '/' are skipped, so every file it opens or
// creates lies there. A file there with content, "in.fa", must never be
// emptied once an -i has opened it, and a parse that succeeds never leaves
// -o and --meme-bg on one file.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fuzz_argv.h"
#include "options.h"

static const char kInput[] = ">s\nACGT\n";

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  enterScratchDirectory("vardel-args");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> pieces;
  if (!argsFromBytes(data, size, "Vardel", pieces)) return 0;
  std::vector<char *> argv = argvOf(pieces);

  clearDirectory();
  struct stat input;
  writeScratchFile(fopen, "in.fa", kInput, &input);

  VardelArgs a = parseArgs((int)pieces.size(), argv.data());

  bool inputOpened = false;
  for (int fd : a.ins) {
    struct stat st;
    if (fstat(fd, &st) != 0) abort();
    inputOpened = inputOpened || (st.st_dev == input.st_dev && st.st_ino == input.st_ino);
  }
  if (a.usage != (pieces.size() < 2)) abort();
  // The input is one of the descriptors opened (--regions files are too);
  // without an -i nothing is taken as the input.
  if (a.in != -1 && std::find(a.ins.begin(), a.ins.end(), a.in) == a.ins.end()) abort();
  if (a.ins.empty() != (a.in == -1 && !a.regions)) abort();
  // Two outputs are never left open on one file.
  if (a.memeBg.f && a.model.f && a.failure.empty() && samePlace(a.memeBg.place, a.model.place)) abort();
  for (int fd : a.ins) close(fd);
  discardStaged(&a.model);
  discardStaged(&a.memeBg);
  struct stat after;
  if (inputOpened && (stat("in.fa", &after) != 0 || after.st_size != input.st_size)) abort();
  return 0;
}
