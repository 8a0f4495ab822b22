// Vardel's four-letter reading on arbitrary bytes: through a pipe in pieces
// (read in order) and from a file in stretches of a few bytes on three
// threads, restricted or ordinary FASTA. Both must equal a line-by-line
// reading of the same bytes with the shared encoder: the same counts and the
// same random state after the draws, or the same format error.
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "plain_four_letter.h"
#include "reader.h"

static void feed(int fd, const uint8_t *p, size_t n, unsigned mode) {
  uint32_t r = mode * 2654435761u + 1;
  while (n > 0) {
    r ^= r << 13, r ^= r >> 17, r ^= r << 5;
    size_t piece = 1 + r % (mode + 1);
    if (piece > n) piece = n;
    ssize_t w = write(fd, p, piece);
    if (w <= 0) break;
    p += w;
    n -= (size_t)w;
  }
  close(fd);
}

// The reading's counts and state after it, or its error.
static std::string read(int fd, const ReadOptions &opt, int64_t *counts) {
  int64_t counts5[kFiveCells];
  idum = 4711;
  try {
    readSeqFile(fd, "fuzz", counts5, opt);
  } catch (const FatalError &e) {
    return e.what();
  }
  markovCounts(counts5, counts);
  return "idum " + std::to_string(idum);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  signal(SIGPIPE, SIG_IGN);  // the reader may stop before the writer is done
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  unsigned mode = data[0];
  data++, size--;
  if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) return 0;  // gzip: not modelled
  ReadOptions opt;
  opt.fourLetter = true;
  opt.form = mode & 1 ? FastaForm::kOrdinary : FastaForm::kRestricted;
  static int64_t want[kMarkovCells], got[kMarkovCells];
  idum = 4711;
  std::string wantError = plainFourLetterRead((const char *)data, size, mode & 1, want);
  std::string wantOutcome = wantError.empty() ? "idum " + std::to_string(idum) : wantError;

  int fds[2];
  if (pipe(fds) != 0) abort();
  std::thread writer(feed, fds[1], data, size, mode >> 1);
  std::string gotOutcome = read(fds[0], opt, got);
  close(fds[0]);
  writer.join();
  if (gotOutcome != wantOutcome) abort();
  if (wantError.empty() && memcmp(got, want, sizeof got) != 0) abort();

  FILE *f = tmpfile();
  if (!f || fwrite(data, 1, size, f) != size || fflush(f) != 0) abort();
  int fd = dup(fileno(f));
  fclose(f);
  lseek(fd, 0, SEEK_SET);
  opt.threads = 3;
  opt.plainPiece = 1 + (mode >> 1) % 16;  // stretches of a few bytes
  opt.maxRuns = mode % 5;                 // now and then giving way to the reading in order
  gotOutcome = read(fd, opt, got);
  close(fd);
  if (gotOutcome != wantOutcome) abort();
  if (wantError.empty() && memcmp(got, want, sizeof got) != 0) abort();
  return 0;
}
