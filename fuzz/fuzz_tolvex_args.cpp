// Tolvex's option parser on arbitrary command lines (the arguments are the
// NUL-separated pieces of the input). It runs in a scratch directory of its
// own, and arguments holding '/' are skipped, so every file it opens or
// creates lies there. A file there with content, "in.fa", must never be
// emptied once the parser has opened it for reading, nor be the output of a
// parse that succeeds. fopen and open are wrapped (-Wl,--wrap=...) to see
// which files the parser opens for reading.
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fuzz_argv.h"
#include "fatal_throw.h"
#include "options.h"

static const char kInput[] = ">s\nACGT\n";
static struct stat inputFile;
static bool inputOpened;

static void noteRead(int fd) {
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == inputFile.st_dev && st.st_ino == inputFile.st_ino)
    inputOpened = true;
}

extern "C" FILE *__real_fopen(const char *name, const char *mode);
extern "C" FILE *__wrap_fopen(const char *name, const char *mode) {
  FILE *f = __real_fopen(name, mode);
  if (f && mode[0] == 'r') noteRead(fileno(f));
  return f;
}

extern "C" int __real_open(const char *name, int flags, ...);
extern "C" int __wrap_open(const char *name, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    mode = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  int fd = __real_open(name, flags, mode);
  if ((flags & O_ACCMODE) == O_RDONLY) noteRead(fd);
  return fd;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  enterScratchDirectory("tolvex-args");
  return 0;
}

static bool isInputFile(FILE *f) {
  struct stat st;
  return f && fstat(fileno(f), &st) == 0 && st.st_dev == inputFile.st_dev &&
         st.st_ino == inputFile.st_ino;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> pieces;
  if (!argsFromBytes(data, size, "Tolvex", pieces)) return 0;
  std::vector<char *> argv = argvOf(pieces);

  clearDirectory();
  writeScratchFile(__real_fopen, "in.fa", kInput, &inputFile);
  inputOpened = false;

  bool parsed = false;
  try {
    parseInput(&input, &streams, (int)pieces.size(), argv.data());
    parsed = true;
  } catch (const FatalError &) {
    // Every stream the parser opened has been closed on the way out.
  }
  if (parsed) {
    const Input &in = input;
    Streams &st = streams;
    if (in.width < 4 || in.width > 25 || in.topSeq < 1 || in.topSeq > 100 || in.mtfCand < 1 ||
        in.mtfCand > 100 || in.reportNum < 1 || in.reportNum > 30 || in.refineIter < 1 ||
        in.refineIter > 100 || in.confirmSeq < 0 || (in.quiet | 1) != 1 || (in.local | 1) != 1)
      abort();
    if (in.expBases != 0 && !(in.expBases >= 100 && in.expBases <= 6000)) abort();
    if (strlen(in.jobID) > 3 || (!st.in.seqFile == !st.peaks.file) || !st.out) abort();
    if (inputOpened && isInputFile(st.out)) abort();
    for (FILE *s : {st.in.seqFile, st.in.bgSeqFile, st.in.bgFreqFile, st.peaks.file})
      if (s) fclose(s);
    for (StagedOutput *x : {&st.extras.meme, &st.extras.sites, &st.extras.html, &st.extras.sitesBed,
                            &st.extras.fasta})
      discardStaged(x);
    // The report is a temporary until the run ends (or standard output).
    if (st.out != stderr && st.out != stdout && st.out != st.report.f) abort();
    discardStaged(&st.report);
  }
  streams = Streams();
  input = Input{};
  struct stat after;
  if (inputOpened && (stat("in.fa", &after) != 0 || after.st_size != inputFile.st_size)) abort();
  return 0;
}
