/*
 * Checks how sequence text becomes base codes (A, C, G, T as 0 to 3, other bytes 4), how line ends
 * are trimmed, how words of codes are counted and how random numbers are drawn. seqatoi can
 * rewrite its text, and a draw advances the global idum, so the tests that predict a draw set idum
 * first. The count tables hold the words of one base, then two, three and four, in one array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "encoding.h"

TEST(BaseTable, EveryByte) {
  for (int b = 0; b < 256; b++) {
    int want = 4;
    switch (b) {
      case 'A': case 'a': want = 0; break;
      case 'C': case 'c': want = 1; break;
      case 'G': case 'g': want = 2; break;
      case 'T': case 't': want = 3; break;
    }
    EXPECT_EQ(kBaseCode.code[b], want) << "byte " << b;
  }
}

TEST(Mystrlen, TrimsOnlyTheEnd) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"ACGT\r\n", "ACGT"},
      {"\n", ""},
      {"", ""},
      {"\x01\x02\x1f", ""},
      {"AC \n", "AC "},             // a blank stops the trim
      {"AC\xe9", "AC\xe9"},         // a high byte is text, at the end too
      {"caf\xc3\xa9\r\n", "caf\xc3\xa9"},
      {"A\xe9" "C\n", "A\xe9" "C"},
      {"A\x7f", "A"},                // DEL is a control character
      {"A\xff\x7f\r", "A\xff"},
      {"A\tC\t", "A\tC"},
  };
  for (const Case &c : cases) {
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.push_back('\0');
    int n = mystrlen(buf.data());
    EXPECT_EQ(n, (int)c.out.size());
    // Reading up to the first NUL shows that mystrlen also cuts the buffer in place, besides
    // returning the length.
    EXPECT_EQ(std::string(buf.data()), c.out);
  }
}

TEST(Mystrlen, TrimsControlCharactersOnly) {
  // The trim removes what ends a line (CR, other control characters, DEL),
  // never a byte of a UTF-8 name.
  for (int b = 1; b < 256; b++) {
    char line[] = {'A', (char)b, '\0'};
    bool control = b < 32 || b == 127;
    EXPECT_EQ(mystrlen(line), control ? 1 : 2) << "byte " << b;
    EXPECT_EQ(isTrimByte((unsigned char)b), control) << "byte " << b;
  }
}

TEST(Seqatoi, ReverseComplementAndFiveLetter) {
  char text[] = "AACG";
  uint8_t codes[4];
  seqatoi(text, codes, 4, 2);
  // Mode 2 reads from the end and complements: AACG becomes CGTT, codes 1, 2, 3, 3.
  EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{1, 2, 3, 3}));
  seqatoi(text, codes, 4, 1);
  EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{0, 0, 1, 2}));

  const char five[] = "aNcT";
  seqatoi5(five, codes, 4, 1);
  EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{0, 4, 1, 3}));
  seqatoi5(five, codes, 4, 0);
  // For seqatoi5 the reverse mode is 0, not 2, and an N keeps code 4 on both strands.
  EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{0, 2, 4, 3}));
  seqatoi5(five, codes, 4, 7);  // any value but 0 is forward
  EXPECT_EQ(codes[1], 4);
}

TEST(Seqatoi, ReplacedLetterAgreesOnBothStrands) {
  idum = 12345;
  char text[] = "AnT";
  uint8_t fwd[3], rev[3];
  seqatoi(text, fwd, 3, 1);
  // The order matters: the forward pass writes the drawn letter over the n, so this pass finds a
  // real base to complement (code c becomes 3 - c).
  seqatoi(text, rev, 3, 2);
  EXPECT_TRUE(strchr("ACGT", text[1]) != nullptr);
  for (int j = 0; j < 3; j++) EXPECT_EQ(rev[j], 3 - fwd[2 - j]);
  // One draw, made in the forward pass only.
  idum = 12345;
  double x = drand();
  int want = x < 0.25 ? 0 : x < 0.5 ? 3 : x < 0.75 ? 2 : 1;
  EXPECT_EQ(fwd[1], want);
  EXPECT_EQ(text[1], "ACGT"[want]);
}

TEST(Seqatoi, DrawOrderIsATGC) {
  // Seeds whose first draw lands in each quarter.
  struct Case {
    double lo, hi;
    char letter;
  } quarters[] = {{0, 0.25, 'A'}, {0.25, 0.5, 'T'}, {0.5, 0.75, 'G'}, {0.75, 1, 'C'}};
  for (const Case &q : quarters) {
    // Seeds start at 1 because a multiplicative generator never leaves state 0. The first draw
    // grows with the seed here, reaching 0.25 at seed 31944.
    int32_t seed = 1;
    for (;; seed++) {
      idum = seed;
      double x = drand();
      if (x >= q.lo && x < q.hi) break;
    }
    // The search has already advanced idum; setting it back makes seqatoi draw the same x.
    idum = seed;
    char text[] = "x";
    uint8_t code;
    seqatoi(text, &code, 1, 1);
    EXPECT_EQ(text[0], q.letter);
  }
}

TEST(CountSeq, WordsOfAcgta) {
  uint8_t codes[] = {0, 1, 2, 3, 0};
  int64_t t[kMarkovCells] = {};
  countSeq(codes, 5, t);
  // Blocks start at 0, 4, 20 and 84, with the oldest base as the highest base-4 digit. ACG is 20 +
  // 16*0 + 4*1 + 2 = 26, and CGTA is 84 + 64*1 + 16*2 + 4*3 + 0 = 192. Cell 0 holds 2 because A
  // occurs twice.
  std::vector<int> ones = {1, 2, 3, 5, 10, 15, 16, 26, 47, 64, 111, 192};
  for (int i = 0; i < kMarkovCells; i++) {
    int want = i == 0 ? 2 : std::count(ones.begin(), ones.end(), i) ? 1 : 0;
    EXPECT_EQ(t[i], want) << "cell " << i;
  }
  countSeq(codes, 0, t);  // an empty array adds nothing
  EXPECT_EQ(t[0], 2);
}

TEST(CountSeq, FiveLetterCountsWordsWithOther) {
  uint8_t codes[] = {4, 0, 4};
  int64_t t[kFiveCells] = {};
  countSeq5(codes, 3, t);
  EXPECT_EQ(t[4], 2);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[5 + 5 * 4 + 0], 1);
  EXPECT_EQ(t[5 + 5 * 0 + 4], 1);
  // Three-letter words start at 30 in base 5, so 4, 0, 4 lands in cell 134.
  EXPECT_EQ(t[30 + 25 * 4 + 5 * 0 + 4], 1);
}

TEST(Drand, MinimalStandardSequence) {
  idum = 1;
  double x = drand();
  EXPECT_EQ(idum, 16807);
  EXPECT_EQ(x, 16807 * 4.656612875245797e-10);
  EXPECT_EQ(4.656612875245797e-10, 1.0 / 2147483647);
  // The published check: the 10000th state from seed 1.
  idum = 1;
  for (int i = 0; i < 10000; i++) drand();
  EXPECT_EQ(idum, 1043618065);
  for (int i = 0; i < 1000; i++) {
    double v = drand();
    ASSERT_GT(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

TEST(InitRand, SeedInRange) {
  initRand();
  // Zero must be excluded, since every later state would be zero too.
  EXPECT_GT(idum, 0);
  EXPECT_LT(idum, 1000000);
}
