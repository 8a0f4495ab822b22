#include "basecounts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

#include "blocksource.h"
#include "sequenceline.h"
#include "threads.h"

namespace {

// Fills buf with n bytes at `at`; false when fewer could be had.
using Reader = std::function<bool(uint64_t at, char *buf, size_t n)>;

using ByteCounts = std::array<int64_t, 256>;

// What a piece holds: the bytes before its first line start (the end of a
// line begun in an earlier piece), the bytes of the sequence lines that
// start in it, and whether the last line starting in it is a header.
struct Piece {
  ByteCounts head{}, own{};
  bool anyLineStart = false, lastIsHeader = false;
  bool readFailed = false;
};

// Where the first header starts (its '>'); false when there is none, or
// when the text before it holds a NUL, a tab or a digit.
bool firstHeader(const Reader &read, uint64_t size, uint64_t *from, bool *failed) {
  const size_t kBlock = 1 << 16;
  std::vector<char> buf(kBlock);
  char before = '\n';
  for (uint64_t at = 0; at < size; at += kBlock) {
    size_t n = (size_t)std::min<uint64_t>(kBlock, size - at);
    if (!read(at, buf.data(), n)) {
      *failed = true;
      return false;
    }
    for (size_t i = 0; i < n; i++) {
      char c = buf[i];
      if (c == '>' && before == '\n') {
        *from = at + i;
        return true;
      }
      if (c == '\0' || isNonSequenceByte((unsigned char)c)) return false;
      before = c;
    }
  }
  return false;
}

BaseCountResult countWith(const Reader &read, uint64_t size, int threads, int64_t *counts) {
  char head[3];
  size_t h = (size_t)std::min<uint64_t>(3, size);
  if (!read(0, head, h)) return BaseCountResult::kReadFailed;
  if (h >= 3 && memcmp(head, "\xef\xbb\xbf", 3) == 0) return BaseCountResult::kNotPlain;
  if (h >= 2 && (unsigned char)head[0] == 0x1f && (unsigned char)head[1] == 0x8b) return BaseCountResult::kNotPlain;
  uint64_t from = 0;
  bool failed = false;
  if (!firstHeader(read, size, &from, &failed))
    return failed ? BaseCountResult::kReadFailed : BaseCountResult::kNotPlain;
  const uint64_t kChunk = 1 << 20;
  int chunks = (int)((size - from + kChunk - 1) / kChunk);
  std::vector<Piece> pieces((size_t)chunks);
  parallelFor(chunks, threads, [&](int c) {
    Piece &p = pieces[(size_t)c];
    uint64_t start = from + (uint64_t)c * kChunk, end = std::min(size, start + kChunk);
    // The byte before the piece tells whether a line starts at its first byte.
    std::vector<char> buf((size_t)(end - start) + 1);
    bool lineStarts = c == 0;
    if (!read(lineStarts ? start : start - 1, lineStarts ? buf.data() + 1 : buf.data(),
              (size_t)(end - start) + (lineStarts ? 0 : 1))) {
      p.readFailed = true;
      return;
    }
    if (lineStarts) buf[0] = '\n';
    const char *text = buf.data() + 1;
    size_t n = (size_t)(end - start), at = 0;
    if (buf[0] != '\n') {  // the end of a line begun earlier
      const char *nl = static_cast<const char *>(memchr(text, '\n', n));
      size_t stop = nl ? (size_t)(nl - text) : n;
      for (size_t i = 0; i < stop; i++) p.head[(unsigned char)text[i]]++;
      at = nl ? stop + 1 : n;
    }
    while (at < n) {
      p.anyLineStart = true;
      p.lastIsHeader = text[at] == '>';
      const char *nl = static_cast<const char *>(memchr(text + at, '\n', n - at));
      size_t stop = nl ? (size_t)(nl - text) : n;
      if (!p.lastIsHeader)
        for (size_t i = at; i < stop; i++) p.own[(unsigned char)text[i]]++;
      at = stop + 1;
    }
  });
  ByteCounts all{};
  bool inHeader = true;
  for (const Piece &p : pieces) {
    if (p.readFailed) return BaseCountResult::kReadFailed;
    for (int b = 0; b < 256; b++) all[(size_t)b] += (inHeader ? 0 : p.head[(size_t)b]) + p.own[(size_t)b];
    if (p.anyLineStart) inHeader = p.lastIsHeader;
  }
  for (int b = 0; b < 256; b++)
    if (all[(size_t)b] && (b == 0 || isNonSequenceByte((unsigned char)b))) return BaseCountResult::kNotPlain;
  for (int b = 0; b < 4; b++) counts[b] = all[(unsigned char)"ACGT"[b]] + all[(unsigned char)"acgt"[b]];
  return BaseCountResult::kCounted;
}

}  // namespace

BaseCountResult countPlainText(const char *text, size_t size, int threads, int64_t *counts) {
  return countWith([&](uint64_t at, char *buf, size_t n) {
    if (at > size || n > size - at) return false;
    memcpy(buf, text + at, n);
    return true;
  }, size, threads, counts);
}

BaseCountResult countPlainFile(int fd, uint64_t size, int threads, int64_t *counts) {
  return countWith([&](uint64_t at, char *buf, size_t n) {
    return preadFull(fd, buf, n, at) == (ssize_t)n;  // short: failed, or the file shrank
  }, size, threads, counts);
}
