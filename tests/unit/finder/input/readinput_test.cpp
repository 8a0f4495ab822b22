#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "finder_testutil.h"
#include "readinput.h"

namespace {

// Reads text as the input file: the records and the counts.
struct Read {
  Input in = defaultInput();
  SeqOwner seqs;
  Seq *&head = seqs.head;
  int64_t counts[kMarkovCells];
  explicit Read(const std::string &text, int topSeq = 5) {
    in.topSeq = topSeq;
    readSeqFile(textStream(text), 1, &head, counts, &in, 1);
  }
  std::vector<Seq *> list() { return seqList(head); }
};

TEST(ReadSeqFile, LineEndsBlankLinesAndCase) {
  Read r(">a desc\r\nACGT\r\n\r\nacg\n\t\nT\n>b\nggcc\n");
  auto v = r.list();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(v[0]->name, ">a desc");
  EXPECT_EQ(v[0]->len, 8);
  EXPECT_EQ(letters(v[0]->fwd, 8), "ACGTACGT");
  EXPECT_EQ(letters(v[0]->rev, 8), "ACGTACGT");
  EXPECT_STREQ(v[1]->name, ">b");
  EXPECT_EQ(letters(v[1]->fwd, 4), "GGCC");
  EXPECT_EQ(r.in.seqNum, 2);
  // Both strands of both records: 12 bases each way.
  EXPECT_EQ(r.counts[0] + r.counts[1] + r.counts[2] + r.counts[3], 24);
}

TEST(ReadSeqFile, EmptyRecordsAndStrayText) {
  // Text before the first header goes; a header followed by a header is a
  // sequence of length 0; a header at the end is none.
  Read r("stray text\n>a\n>b\nAC\n>c\n");
  auto v = r.list();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(v[0]->name, ">a");
  EXPECT_EQ(v[0]->len, 0);
  EXPECT_STREQ(v[1]->name, ">b");
  EXPECT_EQ(v[1]->len, 2);
  EXPECT_EQ(r.in.seqNum, 2);
  EXPECT_EQ(r.counts[0] + r.counts[1] + r.counts[2] + r.counts[3], 4);
}

TEST(ReadSeqFile, LastLineWithoutNewlineAndTrailingBytes) {
  Read r(">a \t\nAC GT\xe9\n>b\nTTT");
  auto v = r.list();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(v[0]->name, ">a ");  // a blank stops the trim
  EXPECT_EQ(v[0]->len, 6);          // the inner blank and the high byte become bases
  EXPECT_EQ(v[1]->len, 3);
}

TEST(ReadSeqFile, HighBytesAtLineEndsAreKept) {
  // UTF-8 names stay whole and apart; only control characters and DEL are
  // trimmed. In a sequence line such bytes are letters, drawn as bases.
  struct {
    const char *text;
    const char *name;
    int len;
  } cases[] = {
      {">caf\xc3\xa9\nACGT\n", ">caf\xc3\xa9", 4},
      {">caf\nACGT\n", ">caf", 4},
      {">na\xc3\xafve\x7f\r\nACGT\n", ">na\xc3\xafve", 4},
      {">s\nACGT\xc3\xa9\r\n", ">s", 6},
      {">s\nACGT\xff\x7f\x01\n", ">s", 5},
  };
  for (auto &c : cases) {
    Read r(c.text);
    ASSERT_EQ(r.list().size(), 1u) << c.text;
    EXPECT_STREQ(r.head->name, c.name) << c.text;
    EXPECT_EQ(r.head->len, c.len) << c.text;
    for (int i = 0; i < r.head->len; i++) EXPECT_LT(r.head->fwd[i], 4) << c.text;
    // A background file counts the same bases, both strands.
    Input in = defaultInput();
    int64_t counts[kMarkovCells];
    readSeqFile(textStream(c.text), 0, nullptr, counts, &in, 1);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 2 * c.len) << c.text;
  }
}

TEST(ReadSeqFile, OtherLettersReplacedOnBothStrands) {
  idum = 12345;
  Read r(">a\nACGTNNRYacgtn\n");
  Seq *s = r.head;
  ASSERT_EQ(s->len, 13);
  EXPECT_EQ(letters(s->fwd, 4), "ACGT");
  for (int i = 0; i < s->len; i++) {
    ASSERT_LT(s->fwd[i], 4);
    EXPECT_EQ(s->rev[s->len - 1 - i], 3 - s->fwd[i]) << i;
  }
  // The counts are those of the drawn bases, on both strands.
  int64_t want[kMarkovCells] = {};
  countSeq(s->fwd, s->len, want);
  countSeq(s->rev, s->len, want);
  for (int c = 0; c < kMarkovCells; c++) EXPECT_EQ(r.counts[c], want[c]) << c;
}

TEST(ReadSeqFile, UsedFlagsFollowTheGivenTopCount) {
  Read r(">a\nACGTACGTACGT\n>b\nACGTACGTACGT\n>c\nACGTACGTACGT\n", 2);
  auto v = r.list();
  ASSERT_EQ(v.size(), 3u);
  for (int i = 0; i < 2; i++) {
    ASSERT_NE(v[i]->fwdUsed, nullptr);
    ASSERT_NE(v[i]->revUsed, nullptr);
    for (int k = 0; k < windowCount(12, 10); k++) EXPECT_EQ(v[i]->fwdUsed[k] + v[i]->revUsed[k], 0);
  }
  EXPECT_EQ(v[2]->fwdUsed, nullptr);
  EXPECT_EQ(v[2]->revUsed, nullptr);
}

TEST(ReadSeqFile, LongLinesAreReadWhole) {
  std::string header = ">" + std::string(20000, 'h');
  std::string seq;
  for (int i = 0; i < 5000000; i++) seq += "ACGT"[(i * 7 + i / 3) % 4];
  Read r(header + "\n" + seq + "\n>next\nACGT\n");
  auto v = r.list();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(std::string(v[0]->name), header);
  ASSERT_EQ(v[0]->len, 5000000);
  EXPECT_EQ(letters(v[0]->fwd, 5000000), seq);
  EXPECT_EQ(v[1]->len, 4);
}

TEST(ReadSeqFile, BackgroundTextWithoutHeaderIsCounted) {
  Input in = defaultInput();
  int64_t counts[kMarkovCells];
  readSeqFile(textStream("ACGT\nAA\n"), 0, nullptr, counts, &in, 1);
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 12);
  EXPECT_EQ(in.seqNum, 0);
  // Text before a first header is dropped there too.
  readSeqFile(textStream("ACGT\n>x\nAA\n"), 0, nullptr, counts, &in, 1);
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 4);
}

TEST(ReadSeqFile, ReadErrorNamesTheFile) {
  Input in = defaultInput();
  in.seqFileName = ".";
  int64_t counts[kMarkovCells];
  SeqOwner seqs;
  Seq *&head = seqs.head;
  FILE *dir = fopen(".", "r");
  ASSERT_NE(dir, nullptr);
  try {
    readSeqFile(dir, 1, &head, counts, &in, 1);
    FAIL() << "no error";
  } catch (const FatalError &e) {
    EXPECT_STREQ(e.what(), "Can't read input sequence file ..");
  }
}

TEST(ReadSeqFile, TabsAndDigitsAreNoSequence) {
  // A BED or GFF file (or any line with a tab or a digit that is not a
  // header) is refused at that line, counted from 1 with blank lines; the
  // trim comes first, and a NUL ends a line's text.
  const size_t block = 1 << 17;  // the background reader's block
  const std::string blockOfA(block - 4, 'A');
  struct {
    std::string text;
    int line;  // 0: read
  } cases[] = {
      {"chr1\t100\t200\nchr1\t300\t400\n", 1},
      {"##gff-version 3\nchr1\t.\tgene\t1\t90\t.\t+\t.\tID=g1\n", 1},
      {"# made 2024\n>a\nACGT\n", 1},
      {">a\nACGT\n\n>b\nAC1GT\n", 5},
      {">a\r\nACGT\r\nAC\tGT\r\n", 3},
      {"\n\r\n>a\n\n9\n", 5},
      {">a\nAC\t\rGT\n", 2},
      {">a\nACGT\nNNNN 0\n", 3},
      {">a\n" + blockOfA + "\tCCCC\n", 2},  // the tab ends the first block
      {">a\n" + std::string(3 * block, 'C') + "7\n", 2},
      {">a\nACGT\t\r\n>b\nAC\t\t\n", 0},   // trailing tabs are trimmed
      {">a\n" + blockOfA + "\t\r\n", 0},
      {">chr1\t100\t200\nACGT\n", 0},        // headers may hold anything
      {">a\nACGT\0 123\t\n", 0},
      {">a\nACGTN RY-*.\xc3\xa9\n", 0},
  };
  for (auto &c : cases)
    for (int isInput : {1, 0}) {
      std::string want;
      if (c.line)
        want = std::string(isInput ? "Input sequence file in.fa" : "Background sequence file bg.fa") + " line " +
               std::to_string(c.line) + " holds a tab or a digit: not a FASTA sequence.";
      EXPECT_EQ(readError(c.text, isInput), want) << c.text.substr(0, 60) << " isInput " << isInput;
    }
}

// readInputFiles on an input text and optional model / background texts.
struct InputRun {
  Input in = defaultInput();
  Capture out;
  InputFiles files{};
  SeqOwner seqs;
  Seq *&head = seqs.head;
  double bg[kMarkovCells] = {};
  std::string error;
  InputRun(const std::string &text, std::initializer_list<const char *> opts = {},
      const std::string *model = nullptr, const std::string *bgSeqs = nullptr) {
    auto it = opts.begin();
    for (; it != opts.end(); it += 2) {
      std::string o = *it;
      int v = atoi(*(it + 1));
      if (o == "-w") in.width = v;
      if (o == "-t") in.topSeq = v;
      if (o == "-c") in.confirmSeq = v;
    }
    files.seqFile = textStream(text);
    if (model) files.bgFreqFile = textStream(*model);
    if (bgSeqs) files.bgSeqFile = textStream(*bgSeqs);
    try {
      readInputFiles(&in, &files, out.f, bg, &head, 1);
    } catch (const FatalError &e) {
      error = e.what();
    }
  }
};

static std::string records(int n, int len) {
  std::string s;
  for (int i = 0; i < n; i++) {
    s += ">r" + std::to_string(i) + "\n";
    for (int j = 0; j < len; j++) s += "ACGT"[(i + j * j) % 4];
    s += "\n";
  }
  return s;
}

TEST(ReadInputFiles, TopAndConfirmClipping) {
  EXPECT_EQ(InputRun(records(7, 20), {"-t", "10"}).in.topSeq, 7);
  InputRun seven(records(7, 20), {"-t", "10"});
  for (Seq *s : seqList(seven.head)) EXPECT_NE(s->fwdUsed, nullptr);
  struct {
    const char *t, *c;
    int top, confirm;
  } cases[] = {{"5", "3", 5, 5}, {"5", "50", 5, 20}, {"5", "0", 5, 20}, {"30", "0", 20, 20},
               {"30", "10", 20, 20}, {"2", "7", 2, 7}};
  for (auto &c : cases) {
    InputRun r(records(20, 20), {"-t", c.t, "-c", c.c});
    EXPECT_EQ(r.in.seqNum, 20);
    EXPECT_EQ(r.in.topSeq, c.top) << c.t << " " << c.c;
    EXPECT_EQ(r.in.confirmSeq, c.confirm) << c.t << " " << c.c;
  }
}

TEST(ReadInputFiles, NoSequences) {
  for (const char *text : {"", ">a\n>b\n", "ACGTACGTACGT\nACGT\n", "\n\r\n\n", ">only header\n"}) {
    InputRun r(text);
    EXPECT_EQ(r.error, "No sequences in input sequence file.") << text;
    EXPECT_EQ(r.out.text(), "") << text;
  }
}

TEST(ReadInputFiles, NoBackgroundBases) {
  for (const char *bgText : {">a\n>b\n", "", ">a\n\n", "ACGT\n>a\n"}) {
    std::string b = bgText;
    InputRun r(records(3, 30), {}, nullptr, &b);
    EXPECT_EQ(r.error, "No bases in background sequence file.") << bgText;
  }
}

TEST(ReadInputFiles, BackgroundFromTheInput) {
  // 2000 bases, both strands: 4000 > 3072 gives order 1.
  InputRun r(records(1, 2000));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.in.bgOrder, 1);
  EXPECT_EQ(r.in.pseudoSum, 3.0);
  for (int b = 0; b < 4; b++) EXPECT_EQ(r.in.pseudo[b], std::exp(r.bg[b]) * 3.0);
}

TEST(ReadInputFiles, BackgroundSequencesReplaceTheInputCounts) {
  std::string bgSeqs = ">x\nAAAAAAAAAAAAAAAAAAAAAAAAACCCCCCCCCCCCCCCCCCCCCCCCC\n";
  InputRun r(records(1, 2000), {}, nullptr, &bgSeqs);
  EXPECT_EQ(r.in.bgOrder, 0);
  // 25 A and 25 C forward, 25 T and 25 G in reverse: 100 bases in all.
  for (int b = 0; b < 4; b++) EXPECT_EQ(r.bg[b], std::log((25 + 2.5e-8) / 100)) << b;
  EXPECT_EQ(r.bg[4], 0.0);
}

TEST(ReadInputFiles, ModelFileWinsOverBackgroundSequences) {
  double p[4] = {0.25, 0.25, 0.25, 0.25};
  std::string model = modelText(p);
  std::string empty;  // would be refused if it were read
  InputRun r(records(2, 30), {}, &model, &empty);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.in.bgOrder, 3);
  EXPECT_EQ(r.bg[0], -1.386294);
  EXPECT_EQ(r.out.text(), "Pm 0.2500\tMinimum match (7/10)\n");
}

TEST(ReadInputFiles, ThresholdLine) {
  double even[4] = {0.25, 0.25, 0.25, 0.25};
  double gc[4] = {0.2, 0.3, 0.3, 0.2};
  struct {
    const double *p;
    const char *w;
    const char *line;
    int minMatch;
  } cases[] = {
      {even, "4", "Pm 0.2500\tMinimum match (4/4)\n", 4},
      {even, "10", "Pm 0.2500\tMinimum match (7/10)\n", 7},
      {even, "25", "Pm 0.2500\tMinimum match (13/25)\n", 13},
      {gc, "4", "Pm 0.2600\tMinimum match (4/4)\n", 4},
      {gc, "10", "Pm 0.2600\tMinimum match (7/10)\n", 7},
      {gc, "25", "Pm 0.2600\tMinimum match (14/25)\n", 14},
  };
  for (auto &c : cases) {
    std::string model = modelText(c.p);
    InputRun r(records(1, 30), {"-w", c.w}, &model);
    EXPECT_EQ(r.out.text(), c.line);
    EXPECT_EQ(r.in.minMatch, c.minMatch) << c.line;
  }
}

// The even model with the given rows (0-based) replaced.
static std::string modelWithRows(std::initializer_list<std::pair<int, const char *>> rows) {
  const double even[4] = {0.25, 0.25, 0.25, 0.25};
  std::string text = modelText(even);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  for (auto &r : rows) lines[(size_t)r.first] = r.second;
  std::string out;
  for (auto &l : lines) out += l + "\n";
  return out;
}

static std::string allCells(const char *value) {
  std::string out;
  for (int row = 0; row < 85; row++) out += std::string(value) + " " + value + " " + value + " " + value + "\n";
  return out;
}

TEST(ReadInputFiles, ModelsThatMakeAScoreOrTheThresholdMeaningless) {
  // Refused with the format message before any of the threshold line is
  // written: a cell that is not a number or is minus infinity; a finite cell
  // beyond +-700 (window sums of 25 such cells, or a motif's sum of them,
  // overflow; no probability is that far from 1); a Pm that is not finite,
  // not positive or above 1 (no threshold).
  const char *refused[][2] = {
      {"84", "-1e308 -1.386294 -1.386294 -1.386294"},  // "Score inf" for every motif
      {"84", "-1.386294 -1.386294 -1.386294 -700.5"},
      {"30", "-1.386294 1e300 -1.386294 -1.386294"},
      {"5", "701 -1.386294 -1.386294 -1.386294"},
      {"0", "-1.386294 -1.386294 -1.386294 -1000"},
      {"0", "-400 -400 -400 -400"},                   // Pm underflows to 0
      {"0", "5.69 -1.386294 -1.386294 -1.386294"},    // Pm 87553.2222
      {"0", "0 0 0 0"},                               // Pm 4
      {"0", "-0.1 -0.1 -1.386294 -1.386294"},         // Pm 1.7624
      {"0", "1000 0 0 0"},                            // Pm overflows
      {"40", "nan -1.386294 -1.386294 -1.386294"},
      {"84", "-1.386294 -inf -1.386294 -1.386294"},
  };
  std::vector<std::string> models;
  for (auto &r : refused) models.push_back(modelWithRows({{atoi(r[0]), r[1]}}));
  models.push_back(allCells("-1000"));  // "Pm 0.0000, Minimum match 0/10"
  for (const std::string &model : models) {
    InputRun r(records(2, 30), {}, &model);
    EXPECT_EQ(r.error, "Background frequency file doesn't have right format.") << model.substr(0, 300);
    EXPECT_EQ(r.out.text(), "") << model.substr(0, 300);
  }
}

TEST(ReadInputFiles, ModelsOfProbabilitiesAreUsed) {
  // The builder's inf (a context never seen), probabilities down to about
  // 1e-304, and an order-0 row whose six-decimal logarithms make Pm a
  // little over 1 (it is taken as 1).
  struct {
    std::string model;
    const char *line;
  } cases[] = {
      {modelWithRows({{40, "inf inf inf inf"}, {84, "inf inf inf inf"}}), "Pm 0.2500\tMinimum match (7/10)\n"},
      {modelWithRows({{84, "-699.9 -0.000000 -699.9 -699.9"}}), "Pm 0.2500\tMinimum match (7/10)\n"},
      {modelWithRows({{0, "-0.693147 -0.693147 -690.775528 -699.9"}}), "Pm 0.5000\tMinimum match (10/10)\n"},
      {modelWithRows({{0, "-0.000000 -16.118096 -16.118096 -16.118096"}}), "Pm 1.0000\tMinimum match (10/10)\n"},
      {modelWithRows({{0, "0.000000 -690.775528 -690.775528 -690.775528"}}), "Pm 1.0000\tMinimum match (10/10)\n"},
  };
  for (auto &c : cases) {
    InputRun r(records(2, 30), {}, &c.model);
    EXPECT_EQ(r.error, "") << c.line;
    EXPECT_EQ(r.out.text(), c.line);
  }
}

}  // namespace
