// Scan mode's first pass: the base counts read in pieces on threads against
// a plain line-by-line count, over texts whose lines and headers cross the
// pieces' boundaries; and a file that shrinks while it is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

#include "basecounts.h"
#include "test_files.h"

// The definition: after the first line that starts with '>', every line
// that does not start with '>' adds its A, C, G, T in either case. Not
// plain: a byte-order mark, gzip's magic, no header, or a NUL, tab or digit
// before the first header or in a sequence line.
static BaseCountResult dumbCount(const std::string &t, int64_t *counts) {
  if (t.compare(0, 3, "\xef\xbb\xbf") == 0 || t.compare(0, 2, "\x1f\x8b") == 0) return BaseCountResult::kNotPlain;
  bool seen = false;
  int64_t c[4] = {0, 0, 0, 0};
  for (size_t at = 0; at <= t.size();) {
    size_t nl = t.find('\n', at);
    std::string line = t.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    bool header = !line.empty() && line[0] == '>';
    if (header) seen = true;
    if (!header || !seen)
      for (char ch : line) {
        if (ch == '\0' || ch == '\t' || (ch >= '0' && ch <= '9')) return BaseCountResult::kNotPlain;
        const char *p = strchr("ACGTacgt", ch);
        if (p && ch && seen) c[(p - "ACGTacgt") % 4]++;
      }
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (!seen) return BaseCountResult::kNotPlain;
  for (int b = 0; b < 4; b++) counts[b] = c[b];
  return BaseCountResult::kCounted;
}

// Text from the seed: records with lines up to 3 MB (longer than a piece),
// headers of up to 2 MB, blank lines, CR line ends, other letters; some
// with text before the first header or a byte that makes them not plain.
static std::string someText(uint64_t seed) {
  std::mt19937_64 r(seed);
  std::string t;
  if (r() % 4 == 0) t += "text before the header\n";
  size_t target = (size_t)(r() % 3 == 0 ? r() % 5000000 : r() % 3000);
  while (t.size() < target) {
    if (r() % 3 == 0) {
      t += '>';
      t.append((size_t)(r() % 8 == 0 ? r() % 2000000 : r() % 40), 'h');
    } else {
      size_t n = (size_t)(r() % 10 == 0 ? r() % 3000000 : r() % 100);
      for (size_t i = 0; i < n; i++) t += "ACGTacgtNnRx\r"[r() % 13];
    }
    t += '\n';
  }
  if (r() % 6 == 0 && !t.empty()) t[(size_t)(r() % t.size())] = "\t7\0"[r() % 3];
  return t;
}

TEST(BaseCounts, PiecesOnThreadsCountLikeTheLines) {
  int counted = 0;
  for (uint64_t seed = 1; seed <= 60; seed++) {
    std::string t = someText(seed);
    int64_t want[4] = {-1, -1, -1, -1};
    BaseCountResult expect = dumbCount(t, want);
    counted += expect == BaseCountResult::kCounted;
    for (int threads : {1, 3, 8}) {
      int64_t got[4] = {-1, -1, -1, -1};
      ASSERT_EQ(countPlainText(t.data(), t.size(), threads, got), expect) << seed << " " << threads;
      int fd = fdWith(t);
      int64_t fromFile[4] = {-1, -1, -1, -1};
      ASSERT_EQ(countPlainFile(fd, t.size(), threads, fromFile), expect) << seed;
      close(fd);
      if (expect != BaseCountResult::kCounted) continue;
      for (int b = 0; b < 4; b++) {
        EXPECT_EQ(got[b], want[b]) << seed << " " << threads << " base " << b;
        EXPECT_EQ(fromFile[b], want[b]) << seed << " " << threads << " base " << b;
      }
    }
  }
  EXPECT_GE(counted, 30);
}

TEST(BaseCounts, NotPlainTexts) {
  const std::string cases[] = {"", "ACGT\n", "\xef\xbb\xbf>s\nACGT\n", "\x1f\x8b>s\n", "1\n>s\nACGT\n",
                               std::string(">s\nAC\0GT\n", 9), ">s\nAC\tGT\n", ">s\nAC9\n"};
  for (const std::string &t : cases) {
    int64_t c[4];
    EXPECT_EQ(countPlainText(t.data(), t.size(), 2, c), BaseCountResult::kNotPlain) << t;
  }
  // Headers may hold anything.
  std::string ok = ">s 1\t2\nACGT\n";
  int64_t c[4];
  ASSERT_EQ(countPlainText(ok.data(), ok.size(), 2, c), BaseCountResult::kCounted);
  EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 4);
}

// The size taken when the file was opened, the file shorter by the time it
// is read (truncated meanwhile): a failed read, at every place of the cut.
TEST(BaseCounts, AFileThatShrankIsAFailedRead) {
  std::string t = ">s\n" + std::string(3 << 20, 'A') + "\n>t\nCCCC\n";
  for (size_t cut : {(size_t)0, (size_t)2, (size_t)5000, (size_t)(1 << 20) + 7, t.size() - 1}) {
    int fd = fdWith(t);
    ASSERT_EQ(ftruncate(fd, (off_t)cut), 0);
    int64_t c[4];
    EXPECT_EQ(countPlainFile(fd, t.size(), 4, c), BaseCountResult::kReadFailed) << cut;
    close(fd);
  }
}
