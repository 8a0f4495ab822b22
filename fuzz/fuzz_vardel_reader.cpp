// The restricted FASTA reader on arbitrary bytes, fed through a pipe in
// pieces so that lines, trimmed line ends and NULs fall across reads. The
// result must equal a line-by-line reading of the same bytes: the same
// counts, or the same format error.
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "reader.h"

// Lines end at '\n'; a NUL ends the text of its line.
static std::string referenceRead(const uint8_t *data, size_t size, int64_t *counts5) {
  memset(counts5, 0, sizeof(int64_t) * kFiveCells);
  bool pending = false;
  size_t at = 0;
  std::vector<uint8_t> codes;
  while (at < size) {
    const uint8_t *nl = (const uint8_t *)memchr(data + at, '\n', size - at);
    size_t end = nl ? (size_t)(nl - data) : size;
    std::string line((const char *)data + at, end - at);
    at = end + 1;
    line = line.c_str();
    if (line.empty()) continue;
    if (line[0] == '>') {
      if (pending) return "Input not in FASTA format 1.";
      pending = true;
    } else if (strchr("ACGNTacgnt", line[0])) {
      if (!pending) return "Input not in FASTA format 2.";
      pending = false;
      int n = mystrlen(&line[0]);
      codes.resize((size_t)n);
      seqatoi5(line.data(), codes.data(), n, 1);
      countSeq5(codes.data(), n, counts5);
      seqatoi5(line.data(), codes.data(), n, 0);
      countSeq5(codes.data(), n, counts5);
    }
  }
  return "";
}

// Writes the bytes in pieces of 1 to mode + 1 bytes (mode 255: all at once),
// each after the reader has taken the one before, until done or stopped.
static void feed(int fd, const uint8_t *p, size_t n, unsigned mode, const std::atomic<bool> *stop) {
  uint32_t r = mode * 2654435761u + 1;
  while (n > 0 && !*stop) {
    size_t piece = n;
    if (mode != 255) {
      r ^= r << 13, r ^= r >> 17, r ^= r << 5;
      piece = 1 + r % (mode + 1);
      if (piece > n) piece = n;
    }
    int queued = 0;
    while (!*stop && ioctl(fd, FIONREAD, &queued) == 0 && queued > 0) std::this_thread::yield();
    ssize_t w = write(fd, p, piece);
    if (w <= 0) break;
    p += w;
    n -= (size_t)w;
  }
  close(fd);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  signal(SIGPIPE, SIG_IGN);  // the reader may stop before the writer is done
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  unsigned mode = data[0];
  data++, size--;
  // Text that begins like gzip is inflated, which the line reference does not model.
  if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) return 0;
  static int64_t want[kFiveCells], got[kFiveCells];
  std::string wantError = referenceRead(data, size, want);

  int fds[2];
  if (pipe(fds) != 0) abort();
  std::atomic<bool> stop{false};
  std::thread writer(feed, fds[1], data, size, mode, &stop);
  std::string gotError;
  try {
    readSeqFile(fds[0], "fuzz", got);
  } catch (const FatalError &e) {
    gotError = e.what();
  }
  stop = true;
  close(fds[0]);
  writer.join();

  if (gotError != wantError) abort();
  if (wantError.empty() && memcmp(got, want, sizeof got) != 0) abort();
  return 0;
}
