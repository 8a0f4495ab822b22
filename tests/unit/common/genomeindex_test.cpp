// The check that a .fai still describes its genome, against the index
// samtools makes: every index samtools makes of a genome fits it (plain and
// bgzip, every line layout), and an index made before an edit that moves or
// adds sequence does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "genomeindex.h"

namespace {

std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void put(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A genome of a few records from the seed: names with and without a
// description, lengths from 0 bases, line widths from 1, soft-masked and N
// runs, CRLF line ends in some files, blank lines at the end in some.
std::string genomeText(uint64_t seed) {
  std::mt19937_64 r(seed);
  std::string out;
  bool crlf = r() % 4 == 0;
  const char *eol = crlf ? "\r\n" : "\n";
  int records = 1 + (int)(r() % 6);
  for (int k = 0; k < records; k++) {
    out += ">chr" + std::to_string(k);
    if (r() % 2) out += (r() % 2 ? " " : "\t") + std::string("some description ") + std::to_string(r() % 1000);
    out += eol;
    size_t len = r() % 5 == 0 ? r() % 3 : r() % 400;
    size_t width = 1 + r() % 80;
    for (size_t at = 0; at < len; at += width) {
      for (size_t j = at; j < len && j < at + width; j++) out += "ACGTacgtNN"[r() % 10];
      out += eol;
    }
  }
  if (r() % 3 == 0) out += eol;
  return out;
}

class GenomeIndex : public ::testing::Test {
 protected:
  char dir[64] = "/tmp/genomeindex-XXXXXX";
  void SetUp() override { ASSERT_NE(mkdtemp(dir), nullptr); }
  void TearDown() override { ASSERT_EQ(system(("rm -rf " + std::string(dir)).c_str()), 0); }
  std::string at(const std::string &name) { return std::string(dir) + "/" + name; }
  // samtools faidx of the file (bgzip first when asked); true when it made one.
  bool samtoolsIndex(const std::string &name, bool bgzip) {
    std::string path = at(name);
    if (bgzip && system(("bgzip -f " + path + " 2>/dev/null").c_str()) != 0) return false;
    return system(("samtools faidx " + path + (bgzip ? ".gz" : "") + " 2>/dev/null").c_str()) == 0;
  }
};

}  // namespace

TEST_F(GenomeIndex, EveryIndexSamtoolsMakesFits) {
  int indexed = 0;
  for (uint64_t seed = 1; seed <= 60; seed++) {
    for (bool bgzip : {false, true}) {
      put(at("g.fa"), genomeText(seed));
      // samtools refuses a few layouts (a blank line after an empty record)
      if (!samtoolsIndex("g.fa", bgzip)) continue;
      indexed++;
      std::string g = at(bgzip ? "g.fa.gz" : "g.fa");
      std::string gzi = g + ".gzi";
      EXPECT_TRUE(indexFitsGenome(g.c_str(), (g + ".fai").c_str(), bgzip ? gzi.c_str() : nullptr))
          << "seed " << seed << (bgzip ? " bgzip" : "") << "\n" << slurp(g + ".fai");
      unlink(g.c_str());
      unlink((g + ".fai").c_str());
      unlink(gzi.c_str());
    }
  }
  EXPECT_GE(indexed, 90);
}

// Edits after the index was made that each move a sequence, add one or
// change a name: the old index no longer fits.
TEST_F(GenomeIndex, AnIndexOfTheGenomeBeforeAnEditDoesNotFit) {
  const std::string before = ">c1 first\nACGTACGTAC\nACGTAC\n>c2\nGGGGCCCCAA\nTT\n>c3\nACGTTGCA\n";
  struct Edit {
    const char *what;
    std::string after;
  } edits[] = {
      {"a base more on a line", ">c1 first\nACGTACGTACA\nACGTAC\n>c2\nGGGGCCCCAA\nTT\n>c3\nACGTTGCA\n"},
      {"a base less at the end of c1", ">c1 first\nACGTACGTAC\nACGTA\n>c2\nGGGGCCCCAA\nTT\n>c3\nACGTTGCA\n"},
      {"a longer description", ">c1 first one\nACGTACGTAC\nACGTAC\n>c2\nGGGGCCCCAA\nTT\n>c3\nACGTTGCA\n"},
      {"a sequence renamed", ">c1 first\nACGTACGTAC\nACGTAC\n>cX\nGGGGCCCCAA\nTT\n>c3\nACGTTGCA\n"},
      {"a record added at the end", before + ">c4\nAAAA\n"},
      {"the first record removed", ">c2\nGGGGCCCCAA\nTT\n>c3\nACGTTGCA\n"},
      {"lines rewrapped", ">c1 first\nACGTACGT\nACGTACGT\n>c2\nGGGGCCCC\nAATT\n>c3\nACGTTGCA\n"},
      {"cut short", ">c1 first\nACGTACGTAC\nACGTAC\n>c2\nGGGGCCCCAA\nTT\n>c3\nACG"},
  };
  for (bool bgzip : {false, true}) {
    put(at("old.fa"), before);
    ASSERT_TRUE(samtoolsIndex("old.fa", bgzip));
    std::string suffix = bgzip ? ".fa.gz" : ".fa";
    std::string oldFai = at("old" + suffix + ".fai"), oldGzi = at("old" + suffix + ".gzi");
    ASSERT_TRUE(indexFitsGenome(at("old" + suffix).c_str(), oldFai.c_str(), bgzip ? oldGzi.c_str() : nullptr));
    for (const Edit &e : edits) {
      put(at("new.fa"), e.after);
      ASSERT_TRUE(samtoolsIndex("new.fa", bgzip)) << e.what;  // for the new .gzi
      std::string g = at("new" + suffix), gzi = g + ".gzi";
      EXPECT_TRUE(indexFitsGenome(g.c_str(), (g + ".fai").c_str(), bgzip ? gzi.c_str() : nullptr)) << e.what;
      EXPECT_FALSE(indexFitsGenome(g.c_str(), oldFai.c_str(), bgzip ? gzi.c_str() : nullptr))
          << e.what << (bgzip ? " (bgzip)" : "");
    }
  }
}

// An index that is empty, cut, or not an index at all.
TEST_F(GenomeIndex, AnEmptyOrDamagedIndexDoesNotFit) {
  put(at("g.fa"), ">c1\nACGTACGTAC\nACG\n>c2\nAAAA\n");
  ASSERT_TRUE(samtoolsIndex("g.fa", false));
  std::string fai = slurp(at("g.fa.fai"));
  ASSERT_EQ(fai, "c1\t13\t4\t10\t11\nc2\t4\t23\t4\t5\n");
  const std::string bad[] = {"", "c1\t13\t4\t10\t11\n", "c1\t13\t4\t10\n", "c1\t13\t4\t0\t11\nc2\t4\t23\t4\t5\n",
                             "c1\t13\tx\t10\t11\nc2\t4\t23\t4\t5\n", "c1\t13\t5\t10\t11\nc2\t4\t23\t4\t5\n",
                             "c1\t13\t4\t10\t11\nc2\t4\t23\t4\t5\nc3\t1\t99\t1\t2\n"};
  for (const std::string &b : bad) {
    put(at("g.fa.fai"), b);
    EXPECT_FALSE(indexFitsGenome(at("g.fa").c_str(), at("g.fa.fai").c_str(), nullptr)) << b;
  }
  put(at("g.fa.fai"), fai);
  EXPECT_TRUE(indexFitsGenome(at("g.fa").c_str(), at("g.fa.fai").c_str(), nullptr));
  EXPECT_FALSE(indexFitsGenome(at("g.fa").c_str(), at("none.fai").c_str(), nullptr));
}

// Older by a whole second, as HTSlib tells a stale index.
TEST_F(GenomeIndex, OlderMeansAnEarlierSecond) {
  put(at("g.fa"), ">c\nA\n");
  put(at("g.fa.fai"), "c\t1\t3\t1\t2\n");
  struct timeval t[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimes(at("g.fa").c_str(), t), 0);
  t[0].tv_usec = t[1].tv_usec = 999999;
  ASSERT_EQ(utimes(at("g.fa.fai").c_str(), t), 0);
  EXPECT_FALSE(indexIsOlder(at("g.fa").c_str(), at("g.fa.fai").c_str()));  // the same second
  t[0].tv_sec = t[1].tv_sec = 999999;
  ASSERT_EQ(utimes(at("g.fa.fai").c_str(), t), 0);
  EXPECT_TRUE(indexIsOlder(at("g.fa").c_str(), at("g.fa.fai").c_str()));
  EXPECT_FALSE(indexIsOlder(at("g.fa.fai").c_str(), at("g.fa").c_str()));
}
