// The streaming reader against a per-position reading of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <htslib/bgzf.h>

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
  // A sequence line right after one is ordinary FASTA: the echo is followed
  // by the hint on standard error.
  const std::string hint = "A sequence spans several lines: Vardel --fasta reads ordinary FASTA.\n";
  EXPECT_EQ(readerError(">a\nACGT\nACGT\n"), "Input not in FASTA format 2.|ACGT\n" + hint);
  EXPECT_EQ(readerError(">a\nACGT\n\nxx\nacgt"), "Input not in FASTA format 2.|acgt\n" + hint);
  EXPECT_EQ(readerError(">a\nACGT\n>b\nAC\nGT\n"), "Input not in FASTA format 2.|GT\n" + hint);
  // Text before any header, or a second header, is no wrapped sequence.
  EXPECT_EQ(readerError("ACGT"), "Input not in FASTA format 2.|ACGT");
  EXPECT_EQ(readerError("ACGT\nACGT\n"), "Input not in FASTA format 2.|ACGT\n");
  EXPECT_EQ(readerError(">a\n>b x\0y\n"s), "Input not in FASTA format 1.|>b x");
  EXPECT_EQ(readerError(">a\n\nU\n 7\nAC\n>b\n"), "accepted|");
}

// --- Several threads, ordinary FASTA, bgzip ---------------------------------

// What a reading gives: the counts, or the message and the echo.
static std::string outcome(const std::string &file, const ReadOptions &opt) {
  int64_t counts[kFiveCells];
  int fd = fdWith(file);
  testing::internal::CaptureStderr();
  std::string got;
  try {
    readSeqFile(fd, "x", counts, opt);
    for (int i = 0; i < kFiveCells; i++) got += std::to_string(counts[i]) + " ";
  } catch (const FatalError &e) {
    got = e.what();
  }
  got += "|" + testing::internal::GetCapturedStderr();
  close(fd);
  return got;
}

// The text as bgzip, a block ending at each of the given offsets besides
// where the writer ends them.
static std::string bgzipped(const std::string &text, const std::vector<size_t> &edges) {
  FILE *tmp = tmpfile();
  BGZF *f = bgzf_dopen(dup(fileno(tmp)), "w");
  size_t at = 0;
  for (size_t e : edges) {
    if (e <= at || e > text.size()) continue;
    EXPECT_EQ(bgzf_write(f, text.data() + at, e - at), (ssize_t)(e - at));
    EXPECT_EQ(bgzf_flush(f), 0);
    at = e;
  }
  EXPECT_EQ(bgzf_write(f, text.data() + at, text.size() - at), (ssize_t)(text.size() - at));
  EXPECT_EQ(bgzf_close(f), 0);
  std::string out;
  rewind(tmp);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, tmp)) > 0;) out.append(buf, n);
  fclose(tmp);
  return out;
}

// Block edges at record starts, just after line ends and inside lines.
static std::vector<size_t> someEdges(const std::string &text, std::mt19937_64 &rng) {
  std::vector<size_t> edges;
  size_t every = 3 + text.size() / 20000;  // at most some hundreds of blocks
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at++)
    if (rng() % every == 0) edges.push_back(at + 1 + rng() % 3);
  std::sort(edges.begin(), edges.end());
  return edges;
}

static ReadOptions onThreads(FastaForm form, int threads, size_t piece) {
  ReadOptions o;
  o.form = form;
  o.threads = threads;
  o.plainPiece = o.bgzfPiece = piece;
  return o;
}

// A restricted file with a format error now and then (a second header, a
// sequence line split in two), and a '>' inside lines, which starts no
// record.
static std::string maybeBroken(std::string file, std::mt19937_64 &rng) {
  for (int i = 0; i < 8; i++) {
    size_t at = rng() % file.size();
    if (at > 0 && file[at - 1] != '\n') file.insert(at, 1, '>');
  }
  if (rng() % 4 == 0) {
    size_t at = file.find("\n>", rng() % file.size());
    if (at != std::string::npos) file.insert(at + 1, rng() % 2 ? ">extra\n" : "ACGT\n");
  }
  return file;
}

TEST(ParallelRead, StretchesAndThreadsChangeNothing) {
  std::mt19937_64 rng(20261219);
  for (int iter = 0; iter < 300; iter++) {
    std::string file = maybeBroken(randomFile(rng, iter % 3 ? 60 : 600, 40), rng);
    FastaForm form = iter % 2 ? FastaForm::kOrdinary : FastaForm::kRestricted;
    ReadOptions one;
    one.form = form;
    std::string want = outcome(file, one);
    // Stretches from one byte up, so that cuts fall on every kind of place.
    ReadOptions many = onThreads(form, 2 + (int)(rng() % 7), 1 + rng() % 64);
    ASSERT_EQ(outcome(file, many), want) << "iter " << iter;
    ASSERT_EQ(outcome(bgzipped(file, someEdges(file, rng)), many), want) << "bgzip, iter " << iter;
  }
}

// The same records in restricted form and wrapped, at any width, with CRLF
// line ends, blank lines and empty records in between.
TEST(ParallelRead, OrdinaryFastaCountsAsRestricted) {
  std::mt19937_64 rng(20261220);
  static const char kBases[] = "ACGTACGTacgtNNnRY";
  for (int iter = 0; iter < 200; iter++) {
    std::string restricted, ordinary;
    int records = 1 + (int)(rng() % 5);
    for (int r = 0; r < records; r++) {
      // Some records longer than a block of the reading.
      size_t len = 1 + rng() % (iter % 40 == 0 ? 400000 : 300);
      std::string seq;
      for (size_t i = 0; i < len; i++) seq += kBases[rng() % (sizeof kBases - 1)];
      seq[0] = 'A';
      restricted += ">r" + std::to_string(r) + "\n" + seq + "\n";
      if (rng() % 5 == 0) ordinary += ">empty\n";
      ordinary += ">r" + std::to_string(r) + (rng() % 2 ? "\r\n" : "\n");
      size_t width = 1 + rng() % (rng() % 4 == 0 ? 200000 : 80);
      const char *eol = rng() % 3 == 0 ? "\r\n" : "\n";
      for (size_t at = 0; at < len; at += width) {
        ordinary += seq.substr(at, width) + eol;
        if (rng() % 10 == 0) ordinary += eol;
      }
    }
    if (rng() % 2) ordinary.pop_back();  // no final line end
    std::string want = outcome(restricted, ReadOptions());
    // Stretches of a few bytes up to a fiftieth of the file.
    size_t piece = 1 + rng() % std::max<size_t>(200, ordinary.size() / 50);
    for (const ReadOptions &o : {onThreads(FastaForm::kOrdinary, 1, 1), onThreads(FastaForm::kOrdinary, 4, piece)}) {
      ASSERT_EQ(outcome(ordinary, o), want) << "iter " << iter << " threads " << o.threads;
      ASSERT_EQ(outcome(bgzipped(ordinary, someEdges(ordinary, rng)), o), want) << "bgzip, iter " << iter;
    }
  }
}

// Each ordinary text against the restricted text it stands for, or the
// error it gets.
TEST(ParallelRead, OrdinaryFastaLines) {
  struct {
    std::string text, same;
  } cases[] = {
      {"AC\n>a\nAC\n", "Input not in FASTA format 2.|AC\n"},
      {"junk\n\n>a\nAC\n", ">a\nAC\n"},            // before the first header
      {">a\n>b\nAC\n>c\n", ">b\nAC\n"},              // empty records count nothing
      {">a\nAC\0GT\nTT\n"s, ">a\nACTT\n"},             // a NUL ends its line's text
      {">a\nAC\x01\r\nGT\n", ">a\nACGT\n"},           // each line's trailing control bytes
      {">a\nAC\x01G\nT\n", ">a\nAC\x01GT\n"},         // inside a line, an other letter
      {">a\nAC\nxAC\n>b\n\nGG", ">a\nACxAC\n>b\nGG"},  // every line of a record
  };
  for (auto &c : cases) {
    std::string want = c.same[0] == '>' ? outcome(c.same, ReadOptions()) : c.same;
    for (int threads : {1, 3})
      EXPECT_EQ(outcome(c.text, onThreads(FastaForm::kOrdinary, threads, 2)), want) << c.text;
  }
}
