// The MEME background file against frequencies worked out by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "encoding.h"
#include "memebg.h"
#include "reader.h"

static std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// AACN: forward AACN, reverse complement NGTT. Words without the N:
// order 0  A 2, C 1, G 1, T 2 of 6        -> (n + 0.1) / 6.4
// order 1  AA, AC, GT, TT once each of 4  -> (n + 0.1) / 5.6
// order 2  AAC, GTT once each of 2        -> (n + 0.1) / 8.4
// order 3  none                           -> 0.1 / 25.6
TEST(MemeBg, HandComputedFrequencies) {
  int64_t counts[kFiveCells] = {};
  countLine5("AACN", 4, counts);
  std::vector<std::string> v = lines(memeBgText(counts));
  ASSERT_EQ(v.size(), 4u + 4 + 16 + 64 + 256);
  EXPECT_EQ(v[0], "# order 0");
  EXPECT_EQ(v[1], "A 3.281250e-01");  // 2.1 / 6.4
  EXPECT_EQ(v[2], "C 1.718750e-01");  // 1.1 / 6.4
  EXPECT_EQ(v[3], "G 1.718750e-01");
  EXPECT_EQ(v[4], "T 3.281250e-01");
  EXPECT_EQ(v[5], "# order 1");
  EXPECT_EQ(v[6], "AA 1.964286e-01");   // 1.1 / 5.6
  EXPECT_EQ(v[7], "AC 1.964286e-01");
  EXPECT_EQ(v[8], "AG 1.785714e-02");   // 0.1 / 5.6
  EXPECT_EQ(v[6 + 11], "GT 1.964286e-01");
  EXPECT_EQ(v[6 + 15], "TT 1.964286e-01");
  EXPECT_EQ(v[22], "# order 2");
  EXPECT_EQ(v[23], "AAA 1.190476e-02");  // 0.1 / 8.4
  EXPECT_EQ(v[24], "AAC 1.309524e-01");  // 1.1 / 8.4
  EXPECT_EQ(v[23 + 2 * 16 + 3 * 4 + 3], "GTT 1.309524e-01");
  EXPECT_EQ(v[23 + 63], "TTT 1.190476e-02");
  EXPECT_EQ(v[87], "# order 3");
  EXPECT_EQ(v[88], "AAAA 3.906250e-03");  // 0.1 / 25.6
  EXPECT_EQ(v[88 + 255], "TTTT 3.906250e-03");
}

// Nothing counted: every word gets the same share, 0.1 / (0.1 * 4^(k+1)).
TEST(MemeBg, EmptyCountsGiveEvenFrequencies) {
  int64_t counts[kFiveCells] = {};
  std::vector<std::string> v = lines(memeBgText(counts));
  EXPECT_EQ(v[1], "A 2.500000e-01");
  EXPECT_EQ(v[6], "AA 6.250000e-02");
  EXPECT_EQ(v[23], "AAA 1.562500e-02");
  EXPECT_EQ(v[88], "AAAA 3.906250e-03");
}
