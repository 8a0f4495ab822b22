// The one rule of what a sequence line may not hold (a tab or a digit), and
// every reader of sequence files holding to it over all 256 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "basecounts.h"
#include "encoding.h"
#include "fastastream.h"
#include "fatal_throw.h"
#include "finder_testutil.h"
#include "linescan.h"
#include "readinput.h"
#include "sequenceline.h"

namespace {

TEST(SequenceLine, TabsAndDigitsOnly) {
  struct {
    unsigned char byte;
    bool refused;
  } cases[] = {
      {'\t', true},  {'0', true},   {'5', true},  {'9', true},   {'/', false},  {':', false},
      {' ', false},  {'\0', false}, {'\r', false}, {'\v', false}, {'\n', false}, {'A', false},
      {'n', false},  {'-', false},  {'*', false}, {0xb9, false}, {0xf0, false},  {0x7f, false},
  };
  for (const auto &c : cases) EXPECT_EQ(isNonSequenceByte(c.byte), c.refused) << (int)c.byte;
  int refused = 0;
  for (int b = 0; b < 256; b++) refused += isNonSequenceByte((unsigned char)b);
  EXPECT_EQ(refused, 11);
}

TEST(SequenceLine, FirstRefusedByte) {
  struct {
    std::string text;
    size_t first;
  } cases[] = {
      {"", 0}, {"ACGT", 4}, {"AC\tG", 2}, {"ACG7", 3}, {"1ACG", 0}, {"AC GT\r", 6}, {std::string("A\0" "3", 3), 2},
  };
  for (const auto &c : cases) EXPECT_EQ(firstNonSequenceByte(c.text.data(), c.text.size()), c.first) << c.text;
}

std::string streamError(const std::string &text) {
  FILE *f = textStream(text);
  Input in = defaultInput();
  in.seqFileName = "in.fa";
  FastaStream s;
  openFastaStream(s, dup(fileno(f)), &in, 0, 100);
  fclose(f);
  std::string error;
  try {
    FastaBatch b;
    while (nextFastaBatch(s, &b)) {
    }
  } catch (const FatalError &e) {
    error = e.what();
  }
  close(s.fd);
  return error;
}

// Each byte in the middle of a sequence line (and of the text before the
// first header, which the readers check too): refused by every reader
// exactly when the rule refuses it. A NUL ends a line's text instead, and
// a newline splits the line.
TEST(SequenceLine, EveryReaderHoldsTheRule) {
  for (int b = 0; b < 256; b++) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const char c = (char)b;
    const bool refused = isNonSequenceByte((unsigned char)b);
    const std::string line = std::string("AC") + c + "GT";
    LineScan l = scanLine(line.data(), line.size());
    EXPECT_EQ(l.tabOrDigit < l.textEnd, refused);
    const std::string record = ">a\n" + line + "\n>b\nACGT\n";
    for (int isInput : {1, 0}) {
      std::string want = refused ? std::string(isInput ? "Input sequence file in.fa" : "Background sequence file bg.fa") +
                                       " line 2 holds a tab or a digit: not a FASTA sequence."
                                 : "";
      EXPECT_EQ(readError(record, isInput), want) << "isInput " << isInput;
    }
    const std::string before = line + "\n>a\nACGT\n";
    EXPECT_EQ(streamError(before),
              refused ? "Input sequence file in.fa line 1 holds a tab or a digit: not a FASTA sequence." : "");
    EXPECT_EQ(readError(before, 1), streamError(before));
    // The fast count leaves to the streamed reading what it refuses or
    // reads otherwise (a NUL).
    int64_t counts[4];
    EXPECT_EQ(countPlainText(record.data(), record.size(), 2, counts) == BaseCountResult::kNotPlain,
              refused || b == 0);
  }
}

}  // namespace
