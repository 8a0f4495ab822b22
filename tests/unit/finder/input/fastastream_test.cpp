// A FASTA file read in batches against a plain reading of the whole text:
// records split across batches, batches that end at a line end or before a
// header, line ends of two bytes cut by an edge, empty records, at the
// edges of the batches and of the 1 MiB read buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "encoding.h"
#include "fastastream.h"
#include "fatal_throw.h"
#include "finder_testutil.h"

namespace {

constexpr size_t kBufferBytes = 1 << 20;  // the stream's read buffer

// A literal's bytes, NULs included.
template <size_t N>
std::string bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// The records of a text as the stream reads them, from the whole text at
// once: a line's text ending at a NUL, trimmed at its end of control
// characters, blank lines skipped, text before the first header dropped;
// each letter's line.
struct Plain {
  std::vector<std::string> names, seqs;
  std::vector<std::vector<uint64_t>> lineOf;
};

Plain plainReading(const std::string &text) {
  Plain p;
  uint64_t line = 0;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    std::string s = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    line++;
    s = s.c_str();
    while (!s.empty() && isTrimByte((unsigned char)s.back())) s.pop_back();
    if (!s.empty() && s[0] == '>') {
      std::string name = s.substr(1, kMaxNameBytes);
      while (!name.empty() && isTrimByte((unsigned char)name.back())) name.pop_back();
      for (char &c : name)
        if (isTrimByte((unsigned char)c)) c = ' ';
      p.names.push_back(name);
      p.seqs.emplace_back();
      p.lineOf.emplace_back();
    } else if (!p.seqs.empty()) {
      p.seqs.back() += s;
      p.lineOf.back().insert(p.lineOf.back().end(), s.size(), line);
    }
  }
  return p;
}

std::vector<FastaBatch> readBatches(const std::string &text, size_t carry, size_t batchLetters) {
  FILE *f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  fflush(f);
  int fd = fileno(f);
  lseek(fd, 0, SEEK_SET);
  Input in = defaultInput();
  in.seqFileName = "in.fa";
  std::vector<FastaBatch> out;
  FastaStream s;
  openFastaStream(s, fd, &in, carry, batchLetters);
  FastaBatch b;
  // Each batch takes at least a letter or a record from the text.
  while (nextFastaBatch(s, &b)) {
    out.push_back(b);
    if (out.size() > text.size() + 1) {
      ADD_FAILURE() << "the batches never reach the end of the text";
      break;
    }
  }
  fclose(f);
  return out;
}

// Reads text in batches and checks them against the plain reading: every
// record whole and once, its name, each batch's pieces laid end to end, the
// letters carried from one batch to the next, the last piece of each record
// marked, and the line of each letter read anew.
void expectLikeAPlainReading(const std::string &text, size_t carry, size_t batchLetters,
                             const std::string &what) {
  SCOPED_TRACE(what + ", carry " + std::to_string(carry) + ", batches of " + std::to_string(batchLetters));
  Plain want = plainReading(text);
  std::vector<FastaBatch> batches = readBatches(text, carry, batchLetters);
  std::vector<std::string> got;
  std::vector<bool> ended;
  const SeqPiece *open = nullptr;  // the record the last batch left open
  int64_t openEnd = 0;             // and the position after its letters
  size_t openLen = 0;              // its letters in that batch
  for (size_t k = 0; k < batches.size(); k++) {
    const FastaBatch &b = batches[k];
    SCOPED_TRACE("batch " + std::to_string(k));
    ASSERT_FALSE(b.pieces.empty());
    if (k + 1 < batches.size()) {
      EXPECT_GE(b.letters.size(), batchLetters);
    }
    EXPECT_EQ(b.pieces.front().seq, b.firstSeq);
    ASSERT_EQ((int64_t)b.names.size(), b.pieces.back().seq - b.firstSeq + 1);
    size_t carried = 0;
    if (open) {
      EXPECT_EQ(b.pieces.front().seq, open->seq);
      carried = std::min(carry, openLen);
      EXPECT_EQ(b.pieces.front().offset, openEnd - (int64_t)carried);
    } else {
      EXPECT_EQ(b.pieces.front().offset, 0);
    }
    size_t at = 0;
    for (size_t i = 0; i < b.pieces.size(); i++) {
      const SeqPiece &p = b.pieces[i];
      ASSERT_EQ(p.begin, at);
      ASSERT_LE(p.begin, p.end);
      at = p.end;
      ASSERT_GE(p.seq, 0);
      ASSERT_LT((size_t)p.seq, want.seqs.size());
      if (i > 0) {
        EXPECT_EQ(p.seq, b.pieces[i - 1].seq + 1);
      }
      if ((size_t)p.seq >= got.size()) {
        ASSERT_EQ((size_t)p.seq, got.size()) << "a record left out";
        got.emplace_back();
        ended.push_back(false);
      }
      ASSERT_FALSE(ended[p.seq]) << "record " << p.seq << " goes on after its last piece";
      EXPECT_EQ(b.names[p.seq - b.firstSeq], want.names[p.seq]);
      std::string letters(b.letters.begin() + (long)p.begin, b.letters.begin() + (long)p.end);
      std::string &seq = got[p.seq];
      ASSERT_GE(p.offset, 0);
      ASSERT_LE((size_t)p.offset, seq.size()) << "letters skipped";
      size_t again = std::min(seq.size() - (size_t)p.offset, letters.size());
      EXPECT_EQ(letters.substr(0, again), seq.substr((size_t)p.offset, again)) << "carried letters differ";
      seq += letters.substr(again);
      // Letters carried from the last batch were placed there.
      size_t from = i == 0 ? carried : 0;
      std::vector<uint64_t> lineOf;
      for (size_t j = from; j < letters.size(); j++) lineOf.push_back(batchLine(b, p.begin + j));
      const std::vector<uint64_t> &all = want.lineOf[p.seq];
      size_t a = std::min(all.size(), (size_t)p.offset + from);
      size_t z = std::min(all.size(), (size_t)p.offset + letters.size());
      EXPECT_TRUE(lineOf == std::vector<uint64_t>(all.begin() + (long)a, all.begin() + (long)z))
          << "the lines of record " << p.seq << " from letter " << p.offset + (int64_t)from;
      ended[p.seq] = p.last;
    }
    EXPECT_EQ(at, b.letters.size());
    const SeqPiece &back = b.pieces.back();
    open = back.last ? nullptr : &back;
    openEnd = back.offset + (int64_t)(back.end - back.begin);
    openLen = back.end - back.begin;
    if (k + 1 == batches.size()) {
      EXPECT_TRUE(back.last) << "the file ends inside a record";
    }
  }
  EXPECT_EQ(got, want.seqs);
  for (size_t s = 0; s < ended.size(); s++) EXPECT_TRUE(ended[s]) << "record " << s << " never ends";
}

// Small texts, each read in batches of every size from 1 letter to more
// than the whole, with and without carried letters.
TEST(FastaStream, BatchEdgesLikeAPlainReading) {
  struct Case {
    const char *name;
    std::string text;
  } cases[] = {
      {"a record split across batches", ">a\nACGTACGTAC\nGGTT\n>b\nTTTT\n"},
      {"lines that end where a batch does", ">a\nACGT\nACGT\nACGT\n>b\nCCCC\nCCCC\n"},
      {"headers after a batch's last line", ">a\nACGT\n>b\nCCCC\n>c\nGGGG\n>d\nTTTT\n"},
      {"line ends of CR LF", ">a x\r\nACGT\r\nAC\r\n\r\n>b\r\nGG\r\nTT\r\n"},
      {"control characters before the line end", ">a\t\x01\nAC\x01\x7f\nGT \t\n>b\x1f \nC\x01G\n"},
      {"empty records", ">a\n>b\nACGT\n>c\n>d\n\n\n>e\nAC\n>f\n"},
      {"an empty record between split ones", ">a\nACGTACGTACGT\n>b\n>c\nTTTTGGGG\n"},
      {"blank lines", "\n\n>a\n\nAC\n\n\nGT\n\n>b\n\nA\n\n"},
      {"text before the first header", "some words\nand more\n>a\nACGT\n"},
      {"no line end at the end", ">a\nACGT\n>b\nAC"},
      {"a header at the very end", ">a\nACGT\n>b"},
      {"one record, one line", ">a\nACGTNNacgtRYKM"},
      {"a header alone", ">only"},
      {"a header of control characters", ">\x01\x02\nAC\n>\nGT\n"},
      {"a NUL ends a line's text", bytes(">a x\0y\nAC\0GT9\t\nTT\x01\0A\r\n\0CC\nGG\0\n>b\0\nC\n")},
      {"a NUL before the first header", bytes("x\0 1\t\n>a\nAC\n")},
      {"long and short lines",
       ">a\nA\n" + std::string(30, 'C') + "\nG\n>b\n" + std::string(24, 'T') + "\n>c\nA\n"},
  };
  std::vector<size_t> sizes;
  for (size_t n = 1; n <= 24; n++) sizes.push_back(n);
  sizes.push_back(40);
  for (const Case &c : cases)
    for (size_t carry : {0, 1, 3, 7})
      for (size_t letters : sizes) expectLikeAPlainReading(c.text, carry, letters, c.name);
}

// Random bases in lines of 60, one record after the header.
std::string filler(std::mt19937_64 &g, size_t bytes) {
  std::string s = ">filler\n";
  while (s.size() < bytes) {
    size_t n = std::min<size_t>(60, bytes - s.size() - 1);
    for (size_t i = 0; i < n; i++) s += kLetter[g() % 4];
    s += '\n';
  }
  return s;
}

// A text whose byte kBufferBytes - before.size() starts `before`, so that the
// read buffer's first fill ends between `before` and `after`.
std::string acrossTheBuffer(std::mt19937_64 &g, const std::string &before, const std::string &after) {
  return filler(g, kBufferBytes - before.size()) + before + after;
}

TEST(FastaStream, ReadBufferEdgesLikeAPlainReading) {
  std::mt19937_64 g(27);
  struct Case {
    const char *name;
    std::string before, after;
  } cases[] = {
      {"CR LF across the edge", ">s\nACGT\r", "\nTTTT\r\n"},
      {"CR CR LF across the edge", ">s\nACGT\r\r", "\r\nTTTT\n"},
      {"a tab before a line end across the edge", ">s\nACGT\t", "\nGGGG\n"},
      {"control characters after the edge", ">s\nACGT", "\x01\r\nGGGG\n"},
      {"a line across the edge", ">s\nACGTAC", "GTTT\nCC\n"},
      {"a line end at the edge", ">s\nACGT\n", "CCCC\n"},
      {"a header after the edge", ">s\nACGT\n", ">t\nGGGG\n"},
      {"a header across the edge", ">s\nACGT\n>long na", "me here\r\nCCCC\n"},
      {"a header's CR LF across the edge", ">s\nACGT\n>t\r", "\nCCCC\n"},
      {"an empty record across the edge", ">s\nACGT\n>", "empty\n>t\nAC\n"},
      {"a blank CR line across the edge", ">s\nACGT\n\r", "\n\r\nGG\n"},
      {"the file ends at the edge with CR LF", ">s\nACGT\r\n", ""},
      {"the file ends after the edge without a line end", ">s\nAC", "GT"},
      {"a NUL before the edge", bytes(">s\nAC\0G"), "T\t7\nCC\n"},
      {"a NUL after the edge", ">s\nACGT", bytes("\0TT\nCC\n")},
      {"control characters, then a NUL after the edge", ">s\nACGT\r", bytes("\0TT\r\nCC\n")},
      {"a header's NUL before the edge", bytes(">s\nACGT\n>t\0"), "xx\r\nCC\n"},
  };
  for (const Case &c : cases) {
    std::string text = acrossTheBuffer(g, c.before, c.after);
    ASSERT_EQ(text.substr(kBufferBytes - c.before.size(), c.before.size()), c.before);
    // One batch, then batches of 5000 letters with and without carried ones.
    expectLikeAPlainReading(text, 0, size_t(1) << 24, c.name);
    for (size_t carry : {0, 5}) expectLikeAPlainReading(text, carry, 5000, c.name);
  }
  // A line longer than the buffer, whose text a NUL ends in its second
  // fill: the rest of the line is dropped in every later fill.
  std::string longLine = ">s\n" + std::string(kBufferBytes + 1000, 'A');
  longLine += bytes("\0") + std::string(kBufferBytes, 'C') + "\n>t\nGG\n";
  for (size_t carry : {0, 5}) expectLikeAPlainReading(longLine, carry, size_t(1) << 22, "a long line with a NUL");
}

// A tab or a digit in the text before the first header is refused with its
// line; in a record it is left to the reader of the letters.
TEST(FastaStream, TabOrDigitBeforeTheFirstHeader) {
  std::string refusal;
  try {
    readBatches("words\nmore 42\n>a\nACGT\n", 0, 100);
  } catch (const FatalError &e) {
    refusal = e.what();
  }
  EXPECT_EQ(refusal, "Input sequence file in.fa line 2 holds a tab or a digit: not a FASTA sequence.");
  std::vector<FastaBatch> b = readBatches(">a\nAC\tG7T\n", 0, 100);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(std::string(b[0].letters.begin(), b[0].letters.end()), "AC\tG7T");
}

}  // namespace
