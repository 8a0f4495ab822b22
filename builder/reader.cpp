#include "reader.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include "blocksource.h"
#include "encoding.h"
#include "fatal.h"
#include "parallelread.h"
#include "progress.h"
#include "wordcount.h"

void countLine5(const char *text, int64_t n, int64_t *counts5) {
  std::vector<uint8_t> codes((size_t)n);
  seqatoi5(text, codes.data(), n, 1);
  countSeq5(codes.data(), n, counts5);
  seqatoi5(text, codes.data(), n, 0);
  countSeq5(codes.data(), n, counts5);
}

void countLine4(char *text, int64_t n, int64_t *counts) {
  std::vector<uint8_t> codes((size_t)n);
  seqatoi(text, codes.data(), n, 1);
  countSeq(codes.data(), n, counts);
  seqatoi(text, codes.data(), n, 2);
  countSeq(codes.data(), n, counts);
}

void markovCounts(const int64_t *counts5, int64_t *counts) {
  for (int m = 0; m < 4; m++)
    for (int w = 0; w < (4 << (2 * m)); w++) {
      int cell = 0;
      for (int j = m; j >= 0; j--) cell = cell * 5 + ((w >> (2 * j)) & 3);
      counts[kBlockStart[m] + w] = counts5[kFiveBlockStart[m] + cell];
    }
}

// The whole stream in order on this thread, echoing a format error.
static void readInOrder(int fd, const char *name, const ReadOptions &opt, int64_t *counts5) {
  // Owned so that a fatal error that returns (the fuzz build) does not leak it.
  std::unique_ptr<FastaScan> scan(new FastaScan);
  startScan(*scan, opt.form, true, opt.fourLetter);
  DrawState draw;
  draw.state = idum;
  if (opt.fourLetter) scan->draw = &draw;
  const size_t kBlock = 1 << 17;
  // On a page boundary: the kernel's copy into a buffer 16 bytes past one
  // (where malloc puts a block this large) took a third of the time of the
  // ordinary reading.
  std::vector<unsigned char> store(kBlock + 4096);
  unsigned char *buf = store.data() + (4096 - ((uintptr_t)store.data() & 4095));
  BlockSource src;
  openBlockSource(src, fd);
  // Percent of the file's bytes read (compressed bytes for gzip).
  struct stat st;
  uint64_t size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
  Progress progress;
  startProgress(progress, "Reading input", size, true);
  scan->progress = &progress;
  for (;;) {
    ssize_t got = readBlock(src, buf, kBlock);
    updateProgress(progress, src.rawBytes);
    if (got < 0) {
      endProgress(progress);
      fprintf(stderr, "Could not read input file %s!\n", name);
      exit(1);
    }
    if (got == 0) break;
    scanText(*scan, buf, (size_t)got);
  }
  endProgress(progress);
  endScan(*scan);
  if (opt.fourLetter) drawRuns(scan->k, draw, true);
  finishCounts(scan->k, counts5);
  if (opt.fourLetter) idum = draw.state;
}

// Several threads for a regular file big enough to share out; false when the
// reading in order is to be done (or done again, to report what went wrong).
static bool readInParallel(int fd, const ReadOptions &opt, int64_t *counts5) {
  struct stat st;
  if (opt.threads < 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  off_t base = lseek(fd, 0, SEEK_CUR);
  if (base < 0 || base >= st.st_size) return false;
  uint64_t size = (uint64_t)(st.st_size - base);
  ParallelPlan plan;
  plan.form = opt.form;
  plan.threads = opt.threads;
  plan.fourLetter = opt.fourLetter;
  plan.maxRuns = opt.maxRuns;
  int32_t state = idum;
  plan.drawState = &state;
  unsigned char head[2];
  ParallelResult r;
  if (pread(fd, head, 2, base) == 2 && head[0] == 0x1f && head[1] == 0x8b) {
    // gzip that is not bgzip is inflated in order (ISA-L).
    if (size < opt.bgzfPiece) return false;
    plan.pieceBytes = opt.bgzfPiece;
    r = readBgzfParallel(fd, plan, counts5);
    if (r == ParallelResult::kNotApplicable) return false;
  } else {
    if (size < 2 * opt.plainPiece) return false;
    plan.pieceBytes = opt.plainPiece;
    r = readPlainParallel(fd, (uint64_t)base, size, plan, counts5);
  }
  if (r == ParallelResult::kCounted) {
    idum = state;
    return true;
  }
  lseek(fd, base, SEEK_SET);
  return false;
}

void readSeqFile(int fd, const char *name, int64_t *counts5, const ReadOptions &opt) {
  if (!readInParallel(fd, opt, counts5)) readInOrder(fd, name, opt, counts5);
  if (opt.fourLetter) dropOtherWords(counts5);
}

void readSeqFile(int fd, const char *name, int64_t *counts5) {
  readSeqFile(fd, name, counts5, ReadOptions());
}

void printBaseCounts(const int64_t *c) {
  printf("A: %" PRId64 "; C: %" PRId64 "; G: %" PRId64 "; T: %" PRId64 "\n", c[0], c[1], c[2], c[3]);
}
