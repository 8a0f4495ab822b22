// The block source against the plain bytes: gzip members of every size,
// block sizes down to two bytes, pipes, and every way a gzip file can be
// cut short or damaged.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <isa-l/igzip_lib.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "blocksource.h"
#include "test_files.h"

// A gzip member of text (ISA-L's compressor, level 1 with a gzip wrapper).
static std::string gzipMember(const std::string &text) {
  std::vector<uint8_t> level(ISAL_DEF_LVL1_DEFAULT);
  std::string out(text.size() + text.size() / 2 + 1024, '\0');
  isal_zstream z;
  isal_deflate_init(&z);
  z.gzip_flag = IGZIP_GZIP;
  z.level = 1;
  z.level_buf = level.data();
  z.level_buf_size = (uint32_t)level.size();
  z.end_of_stream = 1;
  z.flush = NO_FLUSH;
  z.next_in = (uint8_t *)text.data();
  z.avail_in = (uint32_t)text.size();
  z.next_out = (uint8_t *)&out[0];
  z.avail_out = (uint32_t)out.size();
  EXPECT_EQ(isal_deflate(&z), COMP_OK);
  EXPECT_EQ(z.internal_state.state, ZSTATE_END);
  out.resize(out.size() - z.avail_out);
  return out;
}

// Text from a fixed-seed generator: FASTA-like lines of bases.
static std::string someText(size_t n, uint64_t seed) {
  std::string s;
  while (s.size() < n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned r = (unsigned)(seed >> 33);
    s += (r % 61 == 0) ? '\n' : "ACGTNacgt>"[r % 10];
  }
  return s;
}

// Reads fd to its end in blocks of cap bytes; false on an error.
static bool readAll(int fd, size_t cap, std::string *out) {
  BlockSource s;
  openBlockSource(s, fd);
  std::vector<unsigned char> buf(cap);
  out->clear();
  for (;;) {
    ssize_t got = readBlock(s, buf.data(), cap);
    if (got < 0) return false;
    if (got == 0) return true;
    EXPECT_LE((size_t)got, cap);
    out->append((const char *)buf.data(), (size_t)got);
  }
}

TEST(BlockSource, GzipMembersAndBlockSizesGiveThePlainText) {
  std::string a = someText(300000, 1), b = someText(1000, 2), c = someText(70000, 3);
  std::string gz = gzipMember(a) + gzipMember("") + gzipMember(b) + gzipMember(c);
  for (size_t cap : {2, 3, 7, 4096, 1 << 17, 1 << 20}) {
    std::string got;
    int fd = fdWith(gz);
    EXPECT_TRUE(readAll(fd, cap, &got)) << cap;
    close(fd);
    EXPECT_EQ(got, a + b + c) << cap;
  }
}

TEST(BlockSource, PlainTextIsPassedThrough) {
  // Only 1f 8b marks gzip: a lone 1f, or 1f before another byte, is text.
  for (std::string text : {std::string(""), std::string("\x1f"), std::string("\x1f\x8c rest"),
                           std::string("\x8b\x1f"), someText(200000, 4)}) {
    for (size_t cap : {2, 5, 1 << 17}) {
      std::string got;
      int fd = fdWith(text);
      EXPECT_TRUE(readAll(fd, cap, &got));
      close(fd);
      EXPECT_EQ(got, text);
    }
  }
}

TEST(BlockSource, GzipFromAPipeThatHandsOverOneByteFirst) {
  std::string text = someText(50000, 5), gz = gzipMember(text);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(fds[1], gz.data(), 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(write(fds[1], gz.data() + 1, gz.size() - 1), (ssize_t)gz.size() - 1);
    close(fds[1]);
  });
  std::string got;
  EXPECT_TRUE(readAll(fds[0], 1 << 17, &got));
  writer.join();
  close(fds[0]);
  EXPECT_EQ(got, text);
}

TEST(BlockSource, EveryCutOfAGzipFileIsRefused) {
  std::string gz = gzipMember(someText(3000, 6));
  for (size_t n = 2; n < gz.size(); n++) {
    std::string got;
    int fd = fdWith(gz.substr(0, n));
    errno = 0;
    EXPECT_FALSE(readAll(fd, 4096, &got)) << "cut at " << n << " of " << gz.size();
    EXPECT_EQ(errno, EIO);
    close(fd);
  }
}

TEST(BlockSource, DamagedGzipIsRefused) {
  std::string text = someText(20000, 7), gz = gzipMember(text);
  std::vector<std::string> bad;
  std::string crc = gz;
  crc[crc.size() - 8] ^= 1;  // the trailer's CRC
  bad.push_back(crc);
  std::string size = gz;
  size[size.size() - 4] ^= 1;  // the trailer's length
  bad.push_back(size);
  std::string method = gz;
  method[2] = 7;  // not deflate
  bad.push_back(method);
  bad.push_back(gz + "trailing text");
  bad.push_back(gz + std::string(8, '\0'));
  for (size_t k = 0; k < bad.size(); k++) {
    std::string got;
    int fd = fdWith(bad[k]);
    EXPECT_FALSE(readAll(fd, 1 << 17, &got)) << k;
    close(fd);
  }
  // Any flipped bit of the compressed data shows, by the CRC if nothing else.
  for (size_t at = 10; at + 8 < gz.size(); at += 97) {
    std::string flipped = gz, got;
    flipped[at] ^= 0x10;
    int fd = fdWith(flipped);
    EXPECT_FALSE(readAll(fd, 1 << 17, &got)) << at;
    close(fd);
  }
}

TEST(BlockSource, StreamReadsLinesOfGzipAndFlagsDamage) {
  std::string text = ">a\nACGT\n>b\nTTGACA\n";
  char name[] = "/tmp/blocksource-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string gz = gzipMember(text);
  ASSERT_EQ(write(fd, gz.data(), gz.size()), (ssize_t)gz.size());
  close(fd);
  FILE *f = openBlockStream(name);
  ASSERT_NE(f, nullptr);
  std::string got;
  char line[64];
  while (fgets(line, sizeof line, f)) got += line;
  EXPECT_FALSE(ferror(f));
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(got, text);

  FILE *w = fopen(name, "wb");
  fwrite(gz.data(), 1, gz.size() - 3, w);
  fclose(w);
  f = openBlockStream(name);
  ASSERT_NE(f, nullptr);
  while (fgets(line, sizeof line, f)) {
  }
  EXPECT_TRUE(ferror(f));
  fclose(f);
  unlink(name);
  EXPECT_EQ(openBlockStream(name), nullptr);
}
