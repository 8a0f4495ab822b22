// The four-letter reading (the earlier builder's): against a per-position
// reading with the shared encoder, on one thread and in stretches, plain and
// bgzip; the random source's jumps and batches against single draws; the
// model from a Markov table of counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <htslib/bgzf.h>

#include "encoding.h"
#include "fatal_throw.h"
#include "markov.h"
#include "plain_four_letter.h"
#include "reader.h"
#include "test_files.h"

using namespace std::string_literals;

TEST(RandomSource, JumpsLandWhereSingleStepsDo) {
  for (int32_t seed : {1, 2, 12345, 2147483646}) {
    int32_t s = seed;
    for (uint64_t steps = 0; steps < 3000; steps++) {
      ASSERT_EQ(randAfter(seed, steps), s) << seed << " after " << steps;
      drandFrom(&s);
    }
  }
  // The published check of the minimal standard generator: from 1, the
  // 10000th state is 1043618065.
  EXPECT_EQ(randAfter(1, 10000), 1043618065);
}

TEST(RandomSource, BatchesDrawWhatSingleDrawsDo) {
  std::mt19937_64 rng(7);
  for (size_t n : {0, 1, 3, 7, 8, 9, 64, 4095, 4096, 10001}) {
    int32_t seed = 1 + (int32_t)(rng() % 2147483646);
    int32_t one = seed, many = seed;
    std::vector<uint8_t> want(n), got(n);
    for (size_t i = 0; i < n; i++) want[i] = drawBaseFrom(&one);
    drawBasesFrom(&many, got.data(), n);
    EXPECT_EQ(got, want) << "n " << n;
    EXPECT_EQ(many, one) << "n " << n;
  }
}

// The draw rule as written: x = drand(); A below 0.25, T below 0.5, G below
// 0.75, else C, each comparison strict.
static uint8_t ruleBase(int32_t state) {
  double x = state * 4.656612875245797e-10;
  return x < 0.25 ? 0 : x < 0.5 ? 3 : x < 0.75 ? 2 : 1;
}

TEST(RandomSource, DrawsFollowTheRuleAtEveryQuarter) {
  // States next to each quarter's edge (and the ends), each reached from
  // its predecessor: 16807^(2^31 - 3) is the multiplier's inverse.
  for (double edge : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    int64_t mid = (int64_t)(edge * 2147483647.0);
    for (int64_t at = mid - 40; at <= mid + 40; at++) {
      if (at < 1 || at > 2147483646) continue;
      int32_t s = (int32_t)at;
      int32_t one = randAfter(s, 2147483645), batch = one;
      ASSERT_EQ(randAfter(one, 1), s);
      EXPECT_EQ(drawBaseFrom(&one), ruleBase(s)) << "state " << s;
      uint8_t codes[8];
      drawBasesFrom(&batch, codes, 8);
      EXPECT_EQ(codes[0], ruleBase(s)) << "state " << s;
    }
  }
}

TEST(RandomSource, DrawBaseUsesTheGlobalState) {
  idum = 1;  // 16807 / (2^31 - 1) is below 0.25: A
  EXPECT_EQ(drawBase(), 0);
  EXPECT_EQ(idum, 16807);
  int32_t own = 16807;
  EXPECT_EQ(drawBaseFrom(&own), drawBase());
  EXPECT_EQ(own, idum);
}

// Records with other letters at the given rate (runs of N, IUPAC letters,
// blanks, high bytes), control bytes inside and at the end of lines, NULs,
// lines of N before a sequence line, records that start with N (ordinary).
static std::string randomFile(std::mt19937_64 &rng, bool ordinary, size_t scale, unsigned rate) {
  static const char kBases[] = "ACGTacgt";
  static const char kOther[] = "NnRYKM -\xe9\x01\r";
  std::string s;
  int records = 1 + (int)(rng() % 6);
  for (int r = 0; r < records; r++) {
    s += ">r" + std::to_string(r) + "\n";
    if (rng() % 4 == 0) s += rng() % 2 ? "NNNN\n" : "nACGT\n";
    size_t len = 1 + rng() % scale;
    std::string seq;
    for (size_t i = 0; i < len; i++) {
      if (rng() % rate == 0)
        seq += std::string(1 + rng() % (rng() % 8 == 0 ? 500 : 4), kOther[rng() % (sizeof kOther - 1)]);
      else
        seq += kBases[rng() % 8];
    }
    if (!ordinary || rng() % 5) seq[0] = kBases[rng() % 8];
    if (rng() % 20 == 0) seq.insert(rng() % seq.size() + 1, 1, '\0');
    if (ordinary) {
      size_t width = 1 + rng() % 70;
      for (size_t at = 0; at < seq.size(); at += width) s += seq.substr(at, width) + (rng() % 3 ? "\n" : "\r\n");
    } else {
      s += seq + (rng() % 3 ? "\n" : "\r\n");
    }
  }
  return s;
}

// What a four-letter reading from seed 4711 gives: the Markov counts and the
// state after the draws, or the message and the echo.
static std::string outcome(const std::string &file, ReadOptions opt) {
  opt.fourLetter = true;
  int64_t counts5[kFiveCells], counts[kMarkovCells];
  int fd = fdWith(file);
  idum = 4711;
  testing::internal::CaptureStderr();
  std::string got;
  try {
    readSeqFile(fd, "x", counts5, opt);
    markovCounts(counts5, counts);
    for (int i = 0; i < kMarkovCells; i++) got += std::to_string(counts[i]) + " ";
    got += "idum " + std::to_string(idum);
  } catch (const FatalError &e) {
    got = e.what();
  }
  got += "|" + testing::internal::GetCapturedStderr();
  close(fd);
  return got;
}

static std::string referenceOutcome(const std::string &file, bool ordinary) {
  int64_t counts[kMarkovCells];
  idum = 4711;
  std::string got;
  try {
    std::string error = plainFourLetterRead(file.data(), file.size(), ordinary, counts);
    if (!error.empty()) throw FatalError(error.c_str());
    for (int i = 0; i < kMarkovCells; i++) got += std::to_string(counts[i]) + " ";
    got += "idum " + std::to_string(idum);
  } catch (const FatalError &e) {
    got = e.what();
  }
  return got;
}

static std::string bgzipped(const std::string &text, std::mt19937_64 &rng) {
  FILE *tmp = tmpfile();
  BGZF *f = bgzf_dopen(dup(fileno(tmp)), "w");
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min(text.size() - at, (size_t)(1 + rng() % 3000));
    EXPECT_EQ(bgzf_write(f, text.data() + at, n), (ssize_t)n);
    EXPECT_EQ(bgzf_flush(f), 0);  // a block edge anywhere
    at += n;
  }
  EXPECT_EQ(bgzf_close(f), 0);
  std::string out;
  rewind(tmp);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, tmp)) > 0;) out.append(buf, n);
  fclose(tmp);
  return out;
}

TEST(FourLetterRead, MatchesTheSharedEncoder) {
  std::mt19937_64 rng(20270102);
  for (int iter = 0; iter < 300; iter++) {
    bool ordinary = iter % 2 == 1;
    size_t scale = iter % 40 == 0 ? 300000 : iter % 3 ? 50 : 700;
    std::string file = randomFile(rng, ordinary, scale, iter % 4 ? 9 : 300);
    std::string want = referenceOutcome(file, ordinary);
    ReadOptions one;
    one.form = ordinary ? FastaForm::kOrdinary : FastaForm::kRestricted;
    ASSERT_EQ(outcome(file, one).substr(0, want.size()), want) << "iter " << iter;
  }
}

TEST(FourLetterRead, StretchesThreadsAndBgzipChangeNothing) {
  std::mt19937_64 rng(20270103);
  for (int iter = 0; iter < 200; iter++) {
    bool ordinary = iter % 2 == 1;
    std::string file = randomFile(rng, ordinary, iter % 3 ? 60 : 900, iter % 4 ? 7 : 200);
    ReadOptions one;
    one.form = ordinary ? FastaForm::kOrdinary : FastaForm::kRestricted;
    std::string want = outcome(file, one);
    ReadOptions many = one;
    many.threads = 2 + (int)(rng() % 7);
    many.plainPiece = many.bgzfPiece = 1 + rng() % 64;  // cuts everywhere
    ASSERT_EQ(outcome(file, many), want) << "iter " << iter;
    ASSERT_EQ(outcome(bgzipped(file, rng), many), want) << "bgzip, iter " << iter;
    // A stretch with more runs than it may hold gives way to the reading in
    // order, with the same result.
    many.maxRuns = rng() % 3;
    ASSERT_EQ(outcome(file, many), want) << "few runs, iter " << iter;
    ASSERT_EQ(outcome(bgzipped(file, rng), many), want) << "few runs, bgzip, iter " << iter;
  }
}

TEST(FourLetterRead, HandWorkedLines) {
  // Each '?' of drawnText takes the next base drawn from seed 4711, in file
  // order; the reading must count the sequence lines so drawn and nothing
  // else (lines separated by blanks in drawnText).
  struct Case {
    std::string file;
    std::string drawnText;
  } cases[] = {
      {">a\nACNGT\n", "AC?GT"},                        // one N
      {">a\nacngt\n", "ac?gt"},                        // lower case, lower-case n
      {">a\nNNNN\nACGT\n>b\nTNN\n", "ACGT T??"},        // a line of N is no sequence line
      {">a\nAC GT\r\n", "AC?GT"},                       // a blank inside is drawn, the CR trimmed
      {">a\nA\r\rC\n>b\nGx\n", "A??C G?"},              // control bytes inside a line are drawn
      {">a\nNACG\nG\n>b\nTT\n", "G TT"},                 // the N line left the header waiting
      {">a\nNACG\n>b\nTT\n", ""},                        // refused below: two headers in a row
  };
  for (const Case &c : cases) {
    std::string text = c.drawnText;
    int32_t state = 4711;
    for (char &ch : text)
      if (ch == '?') ch = kLetter[drawBaseFrom(&state)];
    int64_t want[kMarkovCells] = {};
    for (size_t start = 0; start < text.size();) {
      size_t end = std::min(text.find(' ', start), text.size());
      std::string line = text.substr(start, end - start);
      countLine4(&line[0], (int64_t)line.size(), want);  // bases only: draws nothing
      start = end + 1;
    }
    std::string expect;
    for (int i = 0; i < kMarkovCells; i++) expect += std::to_string(want[i]) + " ";
    expect += "idum " + std::to_string(state) + "|";
    if (text.empty()) expect = "Input not in FASTA format.|>b\n";
    EXPECT_EQ(outcome(c.file, ReadOptions()), expect) << c.file;
  }
}

TEST(FourLetterRead, FormatErrorsHaveOneMessage) {
  struct Case {
    std::string file, want;
  } cases[] = {
      {">a\n>b\nACGT\n", "Input not in FASTA format.|>b\n"},
      {"ACGT\n>a\nAC\n", "Input not in FASTA format.|ACGT\n"},
      {">a\nACGT\nacgt\n",
       "Input not in FASTA format.|acgt\nA sequence spans several lines: Vardel --fasta reads ordinary FASTA.\n"},
      // The N line leaves the header waiting: the next one contradicts it.
      {">a\nNNNN\n>b\nACGT\n", "Input not in FASTA format.|>b\n"},
      // A line of N without a header is ignored, not refused.
      {"NNNN\n>a\nAC\n", ""},
  };
  for (const Case &c : cases) {
    std::string got = outcome(c.file, ReadOptions());
    if (c.want.empty())
      EXPECT_EQ(got.find("Input"), std::string::npos) << c.file;
    else
      EXPECT_EQ(got, c.want) << c.file;
  }
}

TEST(MarkovModel, EveryOrderFromItsOwnRows) {
  // Known counts: block 0 (3, 0, 1, 0); the order-1 row after A (5, 5, 0, 0);
  // every other row empty (its cells inf); the order-3 row after CGT
  // (1, 1, 1, 1).
  int64_t counts[kMarkovCells] = {};
  counts[0] = 3;
  counts[2] = 1;
  counts[4] = counts[5] = 5;
  int ctx = 16 * 1 + 4 * 2 + 3;  // C G T
  for (int b = 0; b < 4; b++) counts[84 + 4 * ctx + b] = 1;
  double bg[kMarkovCells];
  calcMarkovLog(bg, counts);
  EXPECT_EQ(bg[0], std::log((3 + 2.5e-8) / 4));
  EXPECT_EQ(bg[1], std::log(2.5e-8 / 4));
  EXPECT_EQ(bg[2], std::log((1 + 2.5e-8) / 4));
  EXPECT_EQ(bg[4], std::log((5 + 2.5e-8) / 10));
  EXPECT_EQ(bg[6], std::log(2.5e-8 / 10));
  for (int b = 0; b < 4; b++) {
    EXPECT_EQ(bg[84 + 4 * ctx + b], std::log((1 + 2.5e-8) / 4));
    EXPECT_TRUE(std::isinf(bg[8 + b]) && bg[8 + b] > 0) << b;   // after C: no counts
    EXPECT_TRUE(std::isinf(bg[20 + b]) && bg[20 + b] > 0) << b;  // order 2 after AA
  }
  // The same as the builder's estimate from a five-letter table holding the
  // same words (and others with code 4, which change nothing).
  int64_t five[kFiveCells] = {};
  five[0] = 3;
  five[2] = 1;
  five[4] = 9;
  five[5] = five[6] = 5;
  for (int b = 0; b < 4; b++) five[155 + 125 * 1 + 25 * 2 + 5 * 3 + b] = 1;
  double fromFive[kMarkovCells];
  calcBgPbLog(five, fromFive);
  for (int i = 0; i < kMarkovCells; i++)
    EXPECT_TRUE(fromFive[i] == bg[i]) << "cell " << i;
  int64_t back[kMarkovCells];
  markovCounts(five, back);
  for (int i = 0; i < kMarkovCells; i++) EXPECT_EQ(back[i], counts[i]) << "cell " << i;
}
