// The streaming reader against a per-position reading of the same files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "reader.h"
#include "test_files.h"

using namespace std::string_literals;

// Reads lines whole, classifies each by its first character, trims it and
// counts both strands position by position.
static void referenceCounts(const std::string &file, int64_t *counts5) {
  memset(counts5, 0, sizeof(int64_t) * kFiveCells);
  bool pending = false;
  size_t at = 0;
  while (at < file.size()) {
    size_t nl = file.find('\n', at);
    std::string line = file.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? file.size() : nl + 1;
    line = line.c_str();  // a NUL ends the text of its line
    if (line.empty()) continue;
    if (line[0] == '>') {
      if (pending) throw FatalError("Input not in FASTA format 1.");
      pending = true;
    } else if (strchr("ACGNTacgnt", line[0])) {
      if (!pending) throw FatalError("Input not in FASTA format 2.");
      pending = false;
      std::vector<char> buf(line.begin(), line.end());
      buf.push_back('\0');
      int n = mystrlen(buf.data());
      countLine5(buf.data(), n, counts5);
    }
  }
}

static std::string readerError(const std::string &text) {
  int64_t counts[kFiveCells];
  int fd = fdWith(text);
  testing::internal::CaptureStderr();
  std::string msg = "accepted";
  try {
    readSeqFile(fd, "x", counts);
  } catch (const FatalError &e) {
    msg = e.what();
  }
  std::string echoed = testing::internal::GetCapturedStderr();
  close(fd);
  return msg + "|" + echoed;
}

static std::string randomFile(std::mt19937_64 &rng, size_t lineScale, unsigned oddRate) {
  // Mostly well-formed records; lines of every length, N runs, trailing
  // control and high bytes, CRLF, NULs and stray lines.
  static const char kBases[] = "ACGTACGTACGTacgtNNn";
  static const char kOdd[] = "\r\x01\x7f\xe9 \t0xU";
  std::string s;
  int records = 1 + (int)(rng() % 6);
  for (int r = 0; r < records; r++) {
    s += ">rec" + std::to_string(r) + "\n";
    if (rng() % 4 == 0) s += rng() % 2 ? "\n" : "xignored\n";
    size_t len = 1 + rng() % lineScale;
    std::string line;
    for (size_t i = 0; i < len; i++) {
      if (rng() % oddRate == 0)
        line += kOdd[rng() % (sizeof kOdd - 1)];
      else if (rng() % (oddRate - 10) == 0)
        line += std::string(1 + rng() % 9, 'N');
      else
        line += kBases[rng() % (sizeof kBases - 1)];
    }
    if (!strchr("ACGNTacgnt", line[0])) line[0] = 'A';
    int tail = (int)(rng() % 5);
    for (int t = 0; t < tail; t++) line += kOdd[rng() % 4];
    if (rng() % 20 == 0) line.insert(rng() % line.size() + 1, 1, '\0');
    s += line;
    if (r + 1 < records || rng() % 2) s += "\n";
  }
  return s;
}

TEST(BuilderReader, MatchesPerPositionCounting) {
  std::mt19937_64 rng(20261218);
  for (int iter = 0; iter < 400; iter++) {
    // Some files have lines longer than the reader's block.
    size_t scale = iter % 50 == 0 ? 3000000 : iter % 2 ? 40 : 700;
    // Rare odd bytes leave long stretches of plain bases.
    std::string file = randomFile(rng, scale, iter % 3 ? 40 : 2000);
    int64_t want[kFiveCells], got[kFiveCells];
    referenceCounts(file, want);
    int fd = fdWith(file);
    readSeqFile(fd, "x", got);
    close(fd);
    for (int i = 0; i < kFiveCells; i++) ASSERT_EQ(got[i], want[i]) << "iter " << iter << " cell " << i;
  }
}

TEST(BuilderReader, BothStrandsAndOther) {
  int64_t c[kFiveCells];
  int fd = fdWith(">s\nACGTN\n");
  readSeqFile(fd, "x", c);
  close(fd);
  EXPECT_EQ(std::vector<int64_t>(c, c + 5), (std::vector<int64_t>{2, 2, 2, 2, 2}));
}

TEST(BuilderReader, HighBytesAtTheEndAreOtherLetters) {
  // Trailing control characters and DEL are trimmed; bytes 128..255 are
  // letters other than ACGT (code 4), at the end of a line as inside it.
  struct {
    const char *text;
    int64_t other;
  } cases[] = {
      {">s\nACGT\xc3\xa9\n", 4},
      {">s\nACGT\xff\x7f\r\n", 2},
      {">s\nACGT\x7f\x01\r\n", 0},
      {">s\nAC\x80GT\x80", 4},
  };
  for (auto &c : cases) {
    int64_t counts[kFiveCells];
    int fd = fdWith(c.text);
    readSeqFile(fd, "x", counts);
    close(fd);
    EXPECT_EQ(counts[0], 2) << c.text;
    EXPECT_EQ(counts[4], c.other) << c.text;
  }
}

TEST(BuilderReader, FormatErrorsEchoTheLine) {
  EXPECT_EQ(readerError(">a\n>b\nACGT\n"), "Input not in FASTA format 1.|>b\n");
  EXPECT_EQ(readerError(">a\nACGT\nACGT\n"), "Input not in FASTA format 2.|ACGT\n");
  EXPECT_EQ(readerError("ACGT"), "Input not in FASTA format 2.|ACGT");
  EXPECT_EQ(readerError(">a\n>b x\0y\n"s), "Input not in FASTA format 1.|>b x");
  EXPECT_EQ(readerError(">a\n\nU\n 7\nAC\n>b\n"), "accepted|");
}
