// The fast reader against the plain one: codes, draws, counts and failures,
// on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "encoding.h"
#include "buildseqs.h"
#include "records.h"
#include "fatal_throw.h"
#include "finder_testutil.h"
#include "readinput.h"
#include "plain_fasta.h"
#include "strands.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Text of n characters drawn from an alphabet (engine output mapped by hand).
static std::string randomText(std::mt19937_64 &g, size_t n, const std::string &alphabet) {
  std::string s(n, ' ');
  for (char &c : s) c = alphabet[g() % alphabet.size()];
  return s;
}

static std::vector<uint8_t> randomCodes(std::mt19937_64 &g, size_t n) {
  std::vector<uint8_t> c(n);
  // Runs of one base now and then, the case the two count tables are for.
  for (size_t i = 0; i < n; i++) c[i] = (uint8_t)(i > 0 && g() % 4 == 0 ? c[i - 1] : g() % 4);
  return c;
}

// Reads f as the input file (isInput 1, named in.fa) or a background
// sequence file (0, bg.fa) on `threads` threads: the fatal error's message,
// "" when there is none.
static std::string readMessage(FILE *f, int isInput, int threads, SeqOwner &seqs) {
  Input in = defaultInput();
  in.seqFileName = "in.fa";
  in.bgSeqFileName = "bg.fa";
  int64_t counts[kMarkovCells];
  try {
    readSeqFile(f, isInput, isInput ? &seqs.head : nullptr, counts, &in, threads);
  } catch (const FatalError &e) {
    return e.what();
  }
  return "";
}

// Counts file as a background sequence file from random state seed: the
// counts and the draws must be those of a plain line-by-line reading.
static void expectBackgroundLikePlainReading(const std::string &file, int32_t seed) {
  int64_t want[kMarkovCells] = {}, got[kMarkovCells];
  idum = seed;
  plainEncode(plainRead(file, false), want);
  int32_t wantIdum = idum;
  idum = seed;
  Input in = defaultInput();
  readSeqFile(textStream(file), 0, nullptr, got, &in, 1);
  EXPECT_EQ(idum, wantIdum);
  for (int c = 0; c < kMarkovCells; c++) ASSERT_EQ(got[c], want[c]) << "cell " << c;
}

TEST(Strands, EncodeForwardIsTheBaseTable) {
  std::string all(256, '\0');
  for (int b = 0; b < 256; b++) all[b] = (char)b;
  std::vector<uint8_t> codes(256);
  EXPECT_FALSE(encodeForward(all.data(), codes.data(), 256));
  for (int b = 0; b < 256; b++) {
    EXPECT_EQ(codes[b], kBaseCode.code[b]) << b;
    uint8_t one;
    EXPECT_EQ(encodeForward(&all[b], &one, 1), kBaseCode.code[b] < 4) << b;
  }
  // One other letter anywhere in texts around the vector widths.
  std::mt19937_64 g(1);
  for (int n = 1; n <= 70; n++) {
    std::string text = randomText(g, (size_t)n, "ACGTacgt");
    codes.assign((size_t)n, 9);
    EXPECT_TRUE(encodeForward(text.data(), codes.data(), n)) << n;
    for (int at = 0; at < n; at++) {
      std::string t = text;
      t[at] = 'N';
      EXPECT_FALSE(encodeForward(t.data(), codes.data(), n)) << n << " " << at;
    }
  }
}

TEST(Strands, ReverseComplement) {
  std::mt19937_64 g(2);
  for (int n = 0; n <= 40; n++) {
    std::vector<uint8_t> fwd = randomCodes(g, (size_t)n), rev((size_t)n + 1, 9);
    reverseComplement(fwd.data(), rev.data(), n);
    for (int j = 0; j < n; j++) EXPECT_EQ(rev[j], 3 - fwd[n - 1 - j]) << n << " " << j;
    EXPECT_EQ(rev[n], 9) << n;
  }
}

TEST(Strands, BothStrandsFromTheForwardOne) {
  std::mt19937_64 g(3);
  int64_t want[kMarkovCells] = {}, got[kMarkovCells] = {};
  ForwardWords w{};
  for (int rec = 0; rec < 400; rec++) {
    size_t n = rec < 41 ? (size_t)rec : g() % (rec % 10 == 0 ? 3000 : 60);
    std::vector<uint8_t> fwd = randomCodes(g, n), rev(n);
    reverseComplement(fwd.data(), rev.data(), (int64_t)n);
    countSeq(fwd.data(), (int64_t)n, want);
    countSeq(rev.data(), (int64_t)n, want);
    // Fed in pieces of random lengths, as a background file's lines come.
    int64_t before = 0;
    unsigned last = g() % 256;  // whatever the record before left
    for (size_t at = 0; at < n;) {
      size_t piece = 1 + g() % (rec % 2 ? 7 : n);
      if (piece > n - at) piece = n - at;
      countForward(fwd.data() + at, (int64_t)piece, before, &last, &w);
      before = before + (int64_t)piece < 3 ? before + (int64_t)piece : 3;
      at += piece;
    }
  }
  addBothStrands(w, got);
  for (int c = 0; c < kMarkovCells; c++) EXPECT_EQ(got[c], want[c]) << c;
}

TEST(Strands, DrawOthersDrawsLikeSeqatoi) {
  std::mt19937_64 g(4);
  for (int round = 0; round < 50; round++) {
    std::string text = randomText(g, g() % 300, round % 2 ? "ACGTN" : "ACGTacgtNnRY -*\x01\xe9");
    int64_t n = (int64_t)text.size();
    std::vector<uint8_t> want((size_t)n), got((size_t)n);
    idum = 1000 + round;
    std::string copy = text;
    seqatoi(&copy[0], want.data(), n, 1);
    int32_t wantIdum = idum;
    idum = 1000 + round;
    if (!encodeForward(text.data(), got.data(), n)) drawOthers(got.data(), n);
    EXPECT_EQ(got, want) << round;
    EXPECT_EQ(idum, wantIdum) << round;
  }
}

// A FASTA file with everything a line-by-line reading must get right: other
// letters, lower case, lines of several lengths, CR LF, blank lines, empty
// records, stray text, trailing control and high bytes, NULs.
static std::string messyFasta(std::mt19937_64 &g, int records) {
  std::string s = g() % 2 ? "stray text\nACGT\n" : "";
  for (int r = 0; r < records; r++) {
    s += ">rec " + std::to_string(r) + (g() % 3 == 0 ? " \t\r" : "") + "\n";
    std::string text = randomText(g, g() % 700, g() % 4 ? "ACGT" : "ACGTacgtNNnRY ");
    size_t width = g() % 2 ? 60 : 1 + g() % 200;
    for (size_t at = 0; at < text.size(); at += width) {
      s += text.substr(at, width);
      switch (g() % 12) {
        case 0: s += "\r"; break;
        case 1: s += "\x7f\xe9"; break;
        case 2: s += std::string("\0AC", 3); break;  // a NUL ends the line's text
        default: break;
      }
      s += g() % 15 ? "\n" : "\n\n";
    }
  }
  if (g() % 2) s += ">header at the end\n";
  if (g() % 2 && !s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Reads bytes as the input file on `threads` threads and compares with the
// plain reading from the same random state.
static void expectLikePlain(const std::string &bytes, int threads, int topSeq, const std::string &what) {
  int64_t want[kMarkovCells] = {};
  idum = 77;
  std::vector<PlainRecord> recs = plainRead(bytes, true);
  std::vector<std::vector<uint8_t>> wantFwd = plainEncode(recs, want);
  int32_t wantIdum = idum;

  idum = 77;
  Input in = defaultInput();
  in.topSeq = topSeq;
  SeqOwner seqs;
  int64_t got[kMarkovCells];
  readSeqFile(textStream(bytes), 1, &seqs.head, got, &in, threads);
  std::vector<Seq *> v = seqList(seqs.head);
  ASSERT_EQ(v.size(), recs.size()) << what;
  EXPECT_EQ(in.seqNum, (int)recs.size()) << what;
  for (size_t k = 0; k < v.size(); k++) {
    Seq *s = v[k];
    ASSERT_EQ(s->name, recs[k].name) << what << " record " << k;
    ASSERT_EQ((size_t)s->len, recs[k].text.size()) << what << " record " << k;
    ASSERT_EQ(std::vector<uint8_t>(s->fwd, s->fwd + s->len), wantFwd[k]) << what << " record " << k;
    for (int j = 0; j < s->len; j++) ASSERT_EQ(s->rev[j], 3 - s->fwd[s->len - 1 - j]) << what;
    ASSERT_EQ(s->fwdUsed != nullptr, (int)k < topSeq) << what << " record " << k;
    ASSERT_EQ(s->revUsed != nullptr, (int)k < topSeq) << what << " record " << k;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(s->fwdBg) % alignof(double), 0u) << what << " record " << k;
  }
  EXPECT_EQ(idum, wantIdum) << what;
  for (int c = 0; c < kMarkovCells; c++) ASSERT_EQ(got[c], want[c]) << what << " cell " << c;
}

TEST(FastRead, RecordsDrawsAndCountsLikeAPlainReading) {
  std::mt19937_64 g(5);
  for (int file = 0; file < 40; file++) {
    std::string bytes = messyFasta(g, 1 + (int)(g() % 150));
    for (int threads : {1, 2, 3, 8})
      expectLikePlain(bytes, threads, (int)(g() % 20), "file " + std::to_string(file) + " threads " +
                                                           std::to_string(threads));
  }
}

TEST(FastRead, TabOrDigitLinesNumberedLikeAPlainReading) {
  // A tab or a digit dropped anywhere into messy files (headers, blank and
  // CR LF lines, NULs, trailing bytes): the line named is the first that a
  // plain reading finds, for the input file and for a background file.
  std::mt19937_64 g(13);
  for (int file = 0; file < 60; file++) {
    std::string bytes = messyFasta(g, 1 + (int)(g() % 40));
    for (int k = 0; k < 3 && !bytes.empty(); k++) {
      size_t at = g() % bytes.size();
      if (bytes[at] != '\n') bytes[at] = "\t0123456789"[g() % 11];
    }
    uint64_t line = plainBadLine(bytes);
    for (int isInput : {1, 0}) {
      SeqOwner seqs;
      std::string error = readMessage(textStream(bytes), isInput, 3, seqs);
      std::string want = line == 0 ? "" : std::string(isInput ? "Input sequence file in.fa" : "Background sequence file bg.fa") +
                                              " line " + std::to_string(line) + " holds a tab or a digit: not a FASTA sequence.";
      ASSERT_EQ(error, want) << "file " << file << " isInput " << isInput;
    }
  }
}

TEST(FastRead, OtherLettersInEveryRecordDrawInFileOrder) {
  // Many records with N's spread over many chunks: the draws must still go
  // to the records in file order, whatever the threads.
  std::mt19937_64 g(6);
  std::string bytes;
  for (int r = 0; r < 3000; r++) bytes += ">r" + std::to_string(r) + "\n" + randomText(g, 20 + g() % 80, "ACGTN") + "\n";
  for (int threads : {1, 4, 15}) expectLikePlain(bytes, threads, 5, "threads " + std::to_string(threads));
}

TEST(FastRead, UsedFlagsCountOnFromAnExistingList) {
  Input in = defaultInput();
  in.topSeq = 3;
  SeqOwner seqs;
  int64_t counts[kMarkovCells];
  readSeqFile(textStream(">a\nACGTACGTACGT\n>b\nACGTACGTACGT\n"), 1, &seqs.head, counts, &in, 4);
  readSeqFile(textStream(">c\nACGTACGTACGT\n>d\nACGTACGTACGT\n"), 1, &seqs.head, counts, &in, 4);
  std::vector<Seq *> v = seqList(seqs.head);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_STREQ(v[2]->name, ">c");
  EXPECT_NE(v[2]->fwdUsed, nullptr);
  EXPECT_EQ(v[3]->fwdUsed, nullptr);
  EXPECT_EQ(in.seqNum, 4);
}

TEST(FastRead, FreeingOneListLeavesAnotherWhole) {
  Input in = defaultInput();
  int64_t counts[kMarkovCells];
  SeqOwner kept;
  readSeqFile(textStream(">k\nACGTTGCA\n"), 1, &kept.head, counts, &in, 2);
  {
    SeqOwner gone;  // two readings in one list, freed here
    readSeqFile(textStream(">g1\nAAAA\n"), 1, &gone.head, counts, &in, 2);
    readSeqFile(textStream(">g2\nCCCC\n>g3\nGG\n"), 1, &gone.head, counts, &in, 2);
    ASSERT_EQ(seqList(gone.head).size(), 3u);
  }
  SeqOwner later;
  readSeqFile(textStream(">l\nTTTT\n"), 1, &later.head, counts, &in, 2);
  ASSERT_NE(kept.head, nullptr);
  EXPECT_STREQ(kept.head->name, ">k");
  EXPECT_EQ(std::vector<uint8_t>(kept.head->fwd, kept.head->fwd + 8),
            (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
  EXPECT_EQ(kept.head->next, nullptr);
  EXPECT_STREQ(later.head->name, ">l");
}

#if defined(__SANITIZE_ADDRESS__)
TEST(FastRead, ReadingPastARecordIsCaught) {
  // The records share one mapping; under AddressSanitizer the bytes after
  // each one are poisoned, as after an allocation of its own.
  std::mt19937_64 g(9);
  Input in = defaultInput();
  in.topSeq = 3;
  SeqOwner seqs;
  int64_t counts[kMarkovCells];
  readSeqFile(textStream(messyFasta(g, 40)), 1, &seqs.head, counts, &in, 3);
  for (Seq *s : seqList(seqs.head)) {
    const char *end = s->name + strlen(s->name) + 1;
    EXPECT_FALSE(__asan_address_is_poisoned(end - 1)) << s->name;
    EXPECT_TRUE(__asan_address_is_poisoned(end)) << s->name;
  }
}
#endif

// Records of the given lengths, each a run of A's.
struct Records {
  std::vector<std::string> names, texts;
  std::vector<RecordText> recs;
  explicit Records(const std::vector<size_t> &lens) {
    for (size_t k = 0; k < lens.size(); k++) {
      names.push_back(">r" + std::to_string(k));
      texts.push_back(std::string(lens[k], 'A'));
    }
    for (size_t k = 0; k < lens.size(); k++)
      recs.push_back({names[k].data(), names[k].size(), texts[k].data(), texts[k].size()});
  }
};

TEST(FastRead, FirstFailingRecordInFileOrderIsReported) {
  // Over 1000 bases is too long, a block over 5000 bytes (600 bases) fails
  // to allocate: whichever comes first in the file is the message.
  const size_t ok = 10, mem = 600, lng = 2000;
  RecordLimits limits;
  limits.maxLen = 1000;
  limits.maxBlock = 5000;
  std::vector<size_t> manyThenLong(300, ok);
  manyThenLong[211] = lng;
  manyThenLong[290] = mem;
  struct {
    std::vector<size_t> lens;
    const char *message;
  } cases[] = {
      {{ok, ok, lng, ok, mem}, "Input sequence too long."},
      {{ok, mem, ok, lng}, "Out of memory."},
      {{mem}, "Out of memory."},
      {{lng, lng, mem}, "Input sequence too long."},
      {manyThenLong, "Input sequence too long."},
  };
  for (auto &c : cases)
    for (int threads : {1, 3, 8}) {
      Records r(c.lens);
      Input in = defaultInput();
      SeqOwner seqs;
      Seq *tail = nullptr;
      int64_t counts[kMarkovCells] = {};
      std::string error;
      try {
        buildSeqs(r.recs.data(), r.recs.size(), &in, threads, counts, &seqs.head, &tail, limits);
      } catch (const FatalError &e) {
        error = e.what();
      }
      EXPECT_EQ(error, c.message) << c.lens.size() << " records, threads " << threads;
      EXPECT_EQ(seqs.head, nullptr);  // nothing kept (and nothing leaked)
      EXPECT_EQ(in.seqNum, 0);
    }
}

// A stream that hands over its text, then fails.
struct FailingSource {
  std::string text;
  size_t at = 0;
};
static ssize_t failingRead(void *cookie, char *buf, size_t size) {
  FailingSource *s = static_cast<FailingSource *>(cookie);
  if (s->at == s->text.size()) {
    errno = EIO;
    return -1;
  }
  size_t n = std::min(size, s->text.size() - s->at);
  memcpy(buf, s->text.data() + s->at, n);
  s->at += n;
  return (ssize_t)n;
}
static FILE *failingStream(FailingSource *src) {
  cookie_io_functions_t io = {failingRead, nullptr, nullptr, nullptr};
  return fopencookie(src, "r", io);
}

TEST(FastRead, ReadFailingAfterSomeRecords) {
  for (int isInput : {1, 0}) {
    FailingSource src{">a\nACGT\n>b\nAC", 0};
    FILE *f = failingStream(&src);
    SeqOwner seqs;
    std::string error = readMessage(f, isInput, 4, seqs);
    fclose(f);
    EXPECT_EQ(error, isInput ? "Can't read input sequence file in.fa." : "Can't read background sequence file bg.fa.");
  }
}

TEST(FastRead, BackgroundCountedBlockByBlockLikeAPlainReading) {
  // About 10 MB: lines cross the reading blocks, and one line is longer
  // than a block; the draws go on from where the input left idum.
  std::mt19937_64 g(7);
  std::string bytes = "dropped text\n";
  for (int r = 0; bytes.size() < (9u << 20); r++) {
    bytes += ">bg" + std::to_string(r) + "\n";
    size_t len = r == 5 ? (5u << 20) : g() % 20000;
    std::string text = randomText(g, len, g() % 3 ? "ACGT" : "ACGTNacgt");
    for (size_t at = 0; at < text.size(); at += 80) bytes += text.substr(at, 80) + (g() % 9 ? "\n" : "\r\n\n");
  }
  for (const std::string &file : {bytes, std::string("ACGTN\nNNAC\n\n>a\n")}) {
    expectBackgroundLikePlainReading(file, 99);
  }
  // Without any header the text is one record.
  int64_t want[kMarkovCells] = {}, got[kMarkovCells];
  idum = 5;
  plainEncode({{"", "ACGTNNACGTTT"}}, want);
  idum = 5;
  Input in = defaultInput();
  readSeqFile(textStream("ACGTN\nNAC\r\n\nGTTT"), 0, nullptr, got, &in, 1);
  for (int c = 0; c < kMarkovCells; c++) ASSERT_EQ(got[c], want[c]) << c;
}

// Odd shapes that a background file read in blocks must count as a whole
// reading does: runs of control characters inside a line longer than a
// block (bases after all), lines cut by a NUL whose rest is longer than a
// block, headers longer than a block, and text before a first header, with
// or without a header after it, longer than a block.
static std::string blockCrossingBackground(std::mt19937_64 &g, bool withHeaders) {
  std::string s;
  auto text = [&](size_t n) { return randomText(g, n, g() % 2 ? "ACGT" : "ACGTNacgtRY"); };
  s += text(300000) + "\n" + text(10) + "\r\n";  // before any header
  for (int r = 0; r < 12; r++) {
    if (withHeaders) s += ">" + std::string(r % 3 == 0 ? 200000 : 5, 'h') + "\n";
    switch (r % 4) {
      case 0: s += text(1000) + std::string(300000, '\r') + text(5) + "\n"; break;
      case 1: s += text(1000) + std::string(1, '\0') + text(300000) + "\n"; break;
      case 2: s += text(131071) + "\x01\x7f" + std::string(200000, '\x02') + "\r\n"; break;
      default: s += text(g() % 400000) + "\n\n" + text(3) + "\n"; break;
    }
  }
  return s;
}

TEST(FastRead, BackgroundLinesAcrossBlocks) {
  std::mt19937_64 g(8);
  for (bool withHeaders : {true, false}) {
    std::string file = blockCrossingBackground(g, withHeaders);
    SCOPED_TRACE(withHeaders ? "with headers" : "without headers");
    expectBackgroundLikePlainReading(file, 31);
  }
}

// One background record of a single line of `len` bytes, made as it is
// read: a unit of 999 bases and an N, over and over. Tracks the largest
// resident size of the process seen while the reader takes it.
struct LongLineSource {
  uint64_t len = 0, at = 0;  // bytes of the line handed out
  bool headerDone = false, ended = false;
  long peakPages = 0;
  std::string unit;
};
static long residentPages() {
  long size = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f) {
    if (fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident;
}
static ssize_t longLineRead(void *cookie, char *buf, size_t size) {
  LongLineSource *s = static_cast<LongLineSource *>(cookie);
  if (s->ended) return 0;
  if (!s->headerDone) {
    s->headerDone = true;
    memcpy(buf, ">bg\n", 4);
    return 4;
  }
  if (s->at == s->len) {
    s->ended = true;
    buf[0] = '\n';
    return 1;
  }
  size_t off = (size_t)(s->at % s->unit.size());
  size_t n = std::min({size, s->unit.size() - off, (size_t)(s->len - s->at)});
  memcpy(buf, s->unit.data() + off, n);
  s->at += n;
  if ((s->at & ((8u << 20) - 1)) < n) s->peakPages = std::max(s->peakPages, residentPages());
  return (ssize_t)n;
}

TEST(FastRead, BackgroundLineCountedInConstantMemory) {
  // A 200 MB line: the reader must not hold it (or its codes) whole.
  LongLineSource src;
  src.len = 200u << 20;
  std::mt19937_64 g(10);
  src.unit = randomText(g, 999, "ACGT") + "N";
  cookie_io_functions_t io = {longLineRead, nullptr, nullptr, nullptr};
  FILE *f = fopencookie(&src, "r", io);
  ASSERT_NE(f, nullptr);
  long before = residentPages();
  ASSERT_GT(before, 0);
  idum = 4242;
  Input in = defaultInput();
  int64_t counts[kMarkovCells];
  readSeqFile(f, 0, nullptr, counts, &in, 1);
  double grownMb = (double)(src.peakPages - before) * (double)sysconf(_SC_PAGESIZE) / (1 << 20);
  EXPECT_LT(grownMb, 32.0);
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 2 * (int64_t)src.len);
  // One draw for each N, in order.
  int32_t want = 4242;
  for (uint64_t k = 0; k < src.len / 1000; k++) {
    std::swap(idum, want);
    drand();
    std::swap(idum, want);
  }
  EXPECT_EQ(idum, want);
}

}  // namespace
