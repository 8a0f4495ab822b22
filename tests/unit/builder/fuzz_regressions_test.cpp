// Inputs that fuzzing found faults with, one fixture each under
// tests/fixtures/fuzz, named after the fault. The sanitized build of the
// suite is what catches a leak or an out-of-bounds access here; the checks
// below pin the outcome each input must have.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "encoding.h"
#include "fatal_throw.h"
#include "reader.h"

static std::string readFixture(const char *name, int64_t *counts5) {
  std::string path = std::string(FUZZ_FIXTURES) + "/" + name;
  int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  std::string msg;
  testing::internal::CaptureStderr();
  try {
    readSeqFile(fd, name, counts5);
  } catch (const FatalError &e) {
    msg = e.what();
  }
  testing::internal::GetCapturedStderr();
  close(fd);
  return msg;
}

// A format error left the reader's counter allocated when errorExit returned
// to its caller instead of ending the process.
TEST(BuilderFuzzRegressions, ReaderFormatErrorLeak) {
  int64_t counts[kFiveCells];
  EXPECT_EQ(readFixture("reader_format_error_leak.fa", counts), "Input not in FASTA format 2.");
}
