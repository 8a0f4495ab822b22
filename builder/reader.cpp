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
#include "progress.h"
#include "wordcount.h"

void countLine5(const char *text, int64_t n, int64_t *counts5) {
  std::vector<uint8_t> codes((size_t)n);
  seqatoi5(text, codes.data(), n, 1);
  countSeq5(codes.data(), n, counts5);
  seqatoi5(text, codes.data(), n, 0);
  countSeq5(codes.data(), n, counts5);
}


void readSeqFile(int fd, const char *name, int64_t *counts5) {
  // Owned so that a fatal error that returns (the fuzz build) does not leak it.
  std::unique_ptr<WordCounter> k(new WordCounter());
  const size_t kBlock = 1 << 17;
  std::vector<unsigned char> buf(kBlock);
  enum { kLineStart, kIgnore, kSequence, kEcho, kEchoDone } state = kLineStart;
  const char *echoMessage = nullptr;
  bool pending = false;
  BlockSource src;
  openBlockSource(src, fd);
  // Percent of the file's bytes read (compressed bytes for gzip).
  struct stat st;
  uint64_t size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
  Progress progress;
  startProgress(progress, "Reading input", size, true);
  for (;;) {
    ssize_t got = readBlock(src, buf.data(), kBlock);
    updateProgress(progress, src.rawBytes);
    if (got < 0) {
      endProgress(progress);
      fprintf(stderr, "Could not read input file %s!\n", name);
      exit(1);
    }
    if (got == 0) break;
    const unsigned char *p = buf.data(), *end = p + got;
    while (p < end) {
      const unsigned char *nl = (const unsigned char *)memchr(p, '\n', (size_t)(end - p));
      const unsigned char *lineEnd = nl ? nl : end;
      if (state == kLineStart) {
        unsigned char c = *p;
        if (c == '>') {
          if (pending) {
            endProgress(progress);
            state = kEcho;
            echoMessage = "Input not in FASTA format 1.";
          } else {
            pending = true;
            state = kIgnore;
          }
        } else if (c != 0 && strchr("ACGNTacgnt", c)) {
          if (!pending) {
            endProgress(progress);
            state = kEcho;
            echoMessage = "Input not in FASTA format 2.";
          } else {
            pending = false;
            state = kSequence;
            startLine(*k);
          }
        } else {
          state = kIgnore;
        }
      }
      // A NUL byte ends the text of its line.
      const unsigned char *nul = (const unsigned char *)memchr(p, 0, (size_t)(lineEnd - p));
      const unsigned char *textEnd = nul ? nul : lineEnd;
      if (state == kSequence) {
        countPiece(*k, p, (size_t)(textEnd - p), nul || nl);
        if (nul) state = kIgnore;
      } else if (state == kEcho) {
        fwrite(p, 1, (size_t)(textEnd - p), stderr);
        if (nul) state = kEchoDone;
        else if (nl) { fputc('\n', stderr); state = kEchoDone; }
      }
      if (state == kEchoDone) errorExit("%s", echoMessage);
      if (!nl) break;
      p = nl + 1;
      state = kLineStart;
    }
  }
  endProgress(progress);
  if (state == kEcho) errorExit("%s", echoMessage);
  finishCounts(*k, counts5);
}

void printBaseCounts(const int64_t *c) {
  printf("A: %" PRId64 "; C: %" PRId64 "; G: %" PRId64 "; T: %" PRId64 "\n", c[0], c[1], c[2], c[3]);
}
