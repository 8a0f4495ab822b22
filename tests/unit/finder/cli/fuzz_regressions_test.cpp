// Inputs that fuzzing found faults with in Tolvex, one fixture each under
// tests/fixtures/fuzz, named after the fault. The checks pin the outcome
// each input must have.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "fatal_throw.h"
#include "finder_testutil.h"
#include "options.h"

static std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A command line stored as its arguments separated by NUL bytes.
static std::vector<std::string> argumentsOf(const char *fixture) {
  std::string bytes = slurp(std::string(FUZZ_FIXTURES) + "/" + fixture);
  std::vector<std::string> words;
  std::string cur;
  for (char c : bytes) {
    if (c == '\0') {
      words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  words.push_back(cur);
  return words;
}

// Runs parseInput in a scratch directory holding in.fa; returns the message
// of the fatal error ("" if none) and what in.fa holds afterwards.
static std::pair<std::string, std::string> parseIn(const std::vector<std::string> &words) {
  char old[PATH_MAX];
  EXPECT_NE(getcwd(old, sizeof old), nullptr);
  char dir[] = "/tmp/tolvex-regress-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(chdir(dir), 0);
  std::ofstream("in.fa") << ">s\nACGT\n";
  Args a(words);
  std::string msg;
  try {
    parseInput(&input, &streams, a.argc(), a.argv());
  } catch (const FatalError &e) {
    msg = e.what();
  }
  std::string left = slurp("in.fa");
  unlink("in.fa");
  EXPECT_EQ(chdir(old), 0);
  rmdir(dir);
  return {msg, left};
}

// The second of two -o naming the input was emptied when the input met them.
TEST(FinderFuzzRegressions, ArgsSecondOutputOfInputEmptied) {
  auto [msg, left] = parseIn(argumentsOf("args_second_output_of_input_emptied.bin"));
  EXPECT_EQ(msg, "Output file in.fa is an input file.");
  EXPECT_EQ(left, ">s\nACGT\n");
}
