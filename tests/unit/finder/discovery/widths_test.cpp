/*
 * Checks how a text of widths becomes a list and how a list is printed. Numbers, comma lists and
 * ranges with an optional step come out sorted, each once, and within 4 to 25.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "widths.h"

TEST(Widths, Accepted) {
  // A range need not end on its upper bound: 8-13:2 steps 8, 10, 12 and leaves 13 out.
  struct {
    const char *text;
    std::vector<int> widths;
  } cases[] = {
      {"10", {10}},
      {"4", {4}},
      {"25", {25}},
      {"08", {8}},
      {"8,12,16", {8, 12, 16}},
      {"16,8,12", {8, 12, 16}},
      {"8,8", {8}},
      {"8-12", {8, 9, 10, 11, 12}},
      {"8-8", {8}},
      {"4-25:21", {4, 25}},
      {"8-20:2", {8, 10, 12, 14, 16, 18, 20}},
      {"8-13:2", {8, 10, 12}},
      {"8-12:100", {8}},
      {"20,8-10", {8, 9, 10, 20}},
      {"9-11,10-12", {9, 10, 11, 12}},
  };
  for (auto &c : cases) {
    std::vector<int> got;
    EXPECT_TRUE(parseWidths(c.text, &got)) << c.text;
    EXPECT_EQ(got, c.widths) << c.text;
  }
}

TEST(Widths, Refused) {
  const char *bad[] = {"",      "3",     "26",   "3-30",  "8-26",   "8,,9",  "20-8",  "8.5",   "12ab",
                       " 9",    "9 ",    "+9",   "-9",    "8-",     "-8",    "8-12:", "8-12:0", "8:2",
                       "8,",    ",8",    "8-12-16", "8--12", "8-12:2:2", "1e1", "0x10",  "999999999999",
                       "10,3",  "8;12",  "８"};
  for (const char *text : bad) {
    // The 7 stands for the caller's earlier list; a text such as 10,3, whose first part is valid,
    // must not leave 10 in it.
    std::vector<int> got = {7};
    EXPECT_FALSE(parseWidths(text, &got)) << "[" << text << "]";
    EXPECT_EQ(got, std::vector<int>({7})) << "[" << text << "] changed the list";
  }
}

TEST(Widths, Named) {
  EXPECT_EQ(widthList({8}), "8");
  EXPECT_EQ(widthList({8, 12, 16}), "8, 12, 16");
}

