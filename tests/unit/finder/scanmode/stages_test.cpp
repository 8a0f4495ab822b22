// Scan mode's stages on their own: the letters' codes and the split of a
// batch into the threads' tasks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scanbatches.h"
#include "scancodes.h"

namespace {

TEST(ScanCodes, EveryByte) {
  for (int b = 0; b < 256; b++) {
    int want = 4;
    const char *bases = "ACGT", *lower = "acgt";
    for (int k = 0; k < 4; k++)
      if (b == bases[k] || b == lower[k]) want = k;
    if (b == '\t' || (b >= '0' && b <= '9')) want = kNotSequenceCode;
    EXPECT_EQ(kScanCode.code[b], want) << b;
  }
}

// Codes of random letters with a tab or a digit put at each place (or
// none): every code the table's, the first such letter found.
TEST(ScanCodes, EncodingFindsTheFirstRefusedLetter) {
  std::mt19937_64 g(5);
  const std::string letters = "ACGTacgtNnRY-*\r\xc3";
  for (size_t n = 0; n <= 70; n++)
    for (size_t at = 0; at <= n; at++) {
      std::string s(n, 'A');
      for (char &c : s) c = letters[g() % letters.size()];
      if (at < n) s[at] = "\t0479"[g() % 5];
      if (at + 1 < n && g() % 2) s[at + 1 + g() % (n - at - 1)] = '3';  // a later one changes nothing
      std::vector<uint8_t> codes(n);
      ASSERT_EQ(encodeLetters(s.data(), n, codes.data()), at) << s;
      for (size_t i = 0; i < n; i++) ASSERT_EQ(codes[i], kScanCode.code[(unsigned char)s[i]]) << i;
    }
}

// A batch of pieces of the given lengths, the last one going on in the
// next batch unless lastEnds.
FastaBatch batchOf(const std::vector<size_t> &lengths, bool lastEnds) {
  FastaBatch b;
  for (size_t k = 0; k < lengths.size(); k++) {
    size_t begin = b.letters.size();
    b.letters.insert(b.letters.end(), lengths[k], 'A');
    b.pieces.push_back({(int64_t)k, 0, begin, b.letters.size(), k + 1 < lengths.size() || lastEnds});
    b.names.push_back("s" + std::to_string(k));
  }
  return b;
}

// Every window start of a batch in exactly one task, in order, each task
// reading `carry` letters past its starts (within its piece); a piece that
// goes on leaves its last `carry` starts to the next batch.
TEST(ScanBatches, TasksTakeEveryStartOnce) {
  struct Case {
    const char *name;
    std::vector<size_t> lengths;
    bool lastEnds;
  } cases[] = {
      {"one short piece", {10}, true},
      {"pieces shorter than the carry", {3, 0, 5, 1}, true},
      {"a piece that goes on", {5000, 300}, false},
      {"a piece that goes on, shorter than the carry", {20, 2}, false},
      {"a long batch", {kTaskLetters * 3 + 17, 4096, 1}, true},
      {"a long batch that goes on", {100, kTaskLetters * 5 + 3}, false},
  };
  for (const Case &c : cases)
    for (size_t carry : {0, 1, 7, 24})
      for (int threads : {1, 3, 16}) {
        SCOPED_TRACE(std::string(c.name) + ", carry " + std::to_string(carry) + ", threads " +
                     std::to_string(threads));
        FastaBatch b = batchOf(c.lengths, c.lastEnds);
        std::vector<ScanTask> tasks = splitBatch(b, carry, threads);
        std::vector<size_t> next(b.pieces.size(), 0);  // each piece's next start
        size_t lastPiece = 0;
        for (const ScanTask &t : tasks) {
          ASSERT_LT(t.piece, b.pieces.size());
          ASSERT_GE(t.piece, lastPiece);
          lastPiece = t.piece;
          size_t len = b.pieces[t.piece].end - b.pieces[t.piece].begin;
          EXPECT_EQ(t.from, next[t.piece]);
          EXPECT_GT(t.starts, 0u);
          EXPECT_LE(t.starts, kTaskLetters);
          EXPECT_EQ(t.readEnd, std::min(len, t.from + t.starts + carry));
          next[t.piece] = t.from + t.starts;
        }
        for (size_t k = 0; k < b.pieces.size(); k++) {
          size_t len = b.pieces[k].end - b.pieces[k].begin;
          size_t starts = b.pieces[k].last ? len : len > carry ? len - carry : 0;
          EXPECT_EQ(next[k], starts) << "piece " << k;
        }
        // A long batch gives every thread a few tasks.
        if (b.letters.size() >= 4 * kTaskLetters && threads > 1) {
          EXPECT_GE(tasks.size(), 4u * (size_t)threads - 4);
        }
      }
}

}  // namespace
