// Words quoted for a shell: what a message or an output shows as a command
// must read back as the same word, on one line.
#include <gtest/gtest.h>

#include <string>

#include "cmdline.h"

namespace {

TEST(ShellQuoted, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string word, quoted;
  };
  const Case cases[] = {
      {"peaks.fa", "peaks.fa"},
      {"dir/a-b_c,d:e=f+g@h%i", "dir/a-b_c,d:e=f+g@h%i"},
      {"", "''"},
      {"my peaks.fa", "'my peaks.fa'"},
      {"a;rm -rf x", "'a;rm -rf x'"},
      {"$(touch y)", "'$(touch y)'"},
      {"it's", "'it'\\''s'"},
      {"line\nbreak\ttab", "'line?break?tab'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
  };
  for (const Case &c : cases) EXPECT_EQ(shellQuoted(c.word), c.quoted) << c.word;
}

}  // namespace
