// The motif file reader: every bundled format read back to the same
// matrices, and each kind of malformed record refused with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motiffile.h"

// MOTIF_EXAMPLES must come from the build as a string naming the folder; the slash is added here.
static std::string bundled(const char *name) { return std::string(MOTIF_EXAMPLES) + "/" + name; }

// A failed read is recorded with the reader's message but does not stop the test, so callers
// assert the size of the result before they index into it.
static std::vector<MotifMatrix> readOrFail(const std::string &path) {
  std::vector<MotifMatrix> got;
  std::string error;
  EXPECT_TRUE(readMotifFile(path.c_str(), &got, &error)) << error;
  return got;
}

// The JASPAR file is the reference: its first motif is checked against known counts, then each
// other file is compared with it. Only ids and columns are compared there; the name is checked for
// JASPAR alone.
TEST(MotifFile, EveryFormatReadsTheSameMatrices) {
  std::vector<MotifMatrix> want = readOrFail(bundled("known.jaspar"));
  ASSERT_EQ(want.size(), 6u);
  // The first column of TV0001.1 holds the counts 4 2 1 13 of 20 sites.
  EXPECT_EQ(want[0].id, "TV0001.1");
  EXPECT_EQ(want[0].name, "TOL1");
  // Each count gains 0.25 and the total gains 1, so 4 of 20 sites becomes 4.25 / 21 = 0.202 and a
  // base never seen would not get probability 0.
  EXPECT_NEAR(want[0].cols[0][0], (4 + 0.25) / 21, 1e-12);
  EXPECT_NEAR(want[0].cols[0][3], (13 + 0.25) / 21, 1e-12);
  for (const char *name : {"known.meme", "known.pfm", "known_rows.pfm", "known.transfac", "known.motif"}) {
    std::vector<MotifMatrix> got = readOrFail(bundled(name));
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t k = 0; k < want.size(); k++) {
      EXPECT_EQ(got[k].id, want[k].id) << name;
      ASSERT_EQ(got[k].cols.size(), want[k].cols.size()) << name << " " << want[k].id;
      // The tolerance is 2e-6, not the 1e-12 used above, which leaves room for files that store
      // rounded probabilities.
      for (size_t i = 0; i < want[k].cols.size(); i++)
        for (size_t b = 0; b < 4; b++)
          EXPECT_NEAR(got[k].cols[i][b], want[k].cols[i][b], 2e-6) << name << " " << want[k].id;
    }
  }
}

TEST(MotifFile, FormatToldFromTheContent) {
  struct Case {
    const char *file;
    MotifFormat format;
  } cases[] = {{"known.meme", kFormatMeme},         {"known.jaspar", kFormatJaspar},
               {"known.pfm", kFormatPfm},           {"known_rows.pfm", kFormatPfm},
               {"known.transfac", kFormatTransfac}, {"known.motif", kFormatHomer}};
  for (const Case &c : cases) {
    // The text is loaded here and parsed under the name "x", so no file extension can give the
    // format away.
    FILE *f = fopen(bundled(c.file).c_str(), "rb");
    ASSERT_TRUE(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    std::vector<MotifMatrix> got;
    std::string error;
    MotifFormat format;
    // The last argument receives the detected format; the other tests leave it out.
    ASSERT_TRUE(parseMotifText(text, "x", &got, &error, &format)) << error;
    EXPECT_EQ(format, c.format) << c.file;
  }
}

// A 4 x 4 .pfm is read the way whose positions have equal totals.
TEST(MotifFile, SquarePfmLayoutFollowsTheTotals) {
  std::vector<MotifMatrix> got;
  std::string error;
  // Columns sum to 10 each, rows do not: four rows of bases.
  ASSERT_TRUE(parseMotifText(">a\n7 1 1 0\n1 7 1 1\n1 1 7 1\n1 1 1 8\n", "x", &got, &error)) << error;
  // Position 3 is the last column, 0 1 1 8 with total 10, giving 8.25 / 11 = 0.75. The value 8
  // lies on the diagonal, so a wrong layout would find it too, but with the row total 11 it would
  // give 8.25 / 12.
  EXPECT_NEAR(got[0].cols[3][3], (8 + 0.25) / 11, 1e-12);
  // Rows sum to 10 each: four positions.
  ASSERT_TRUE(parseMotifText(">a\n7 1 1 1\n1 7 1 1\n0 0 9 1\n2 2 2 4\n", "x", &got, &error)) << error;
  // Here the third row is a position: 9.25 / 11, where the column total 13 would give 9.25 / 14.
  // The same vector is passed again, so this also needs the second parse to replace the earlier
  // motif rather than append to it.
  EXPECT_NEAR(got[0].cols[2][2], (9 + 0.25) / 11, 1e-12);
}

TEST(MotifFile, MalformedRecordsRefusedWithTheirLine) {
  // These four lines put a MOTIF line that follows at 5, its matrix line at 6 and the first row at
  // 7, which is where the expected line numbers below come from.
  const std::string meme = "MEME version 4\n\nALPHABET= ACGT\n\n";
  // Promises two rows, so one row is too few and a third is refused at its own line, 9.
  const std::string lp = "letter-probability matrix: alength= 4 w= 2\n";
  struct Case {
    const char *what;
    std::string text;
    // The line is where the fault shows, which is not the same place for each format. A MEME motif
    // without a matrix is named at its MOTIF line, 5, while a TRANSFAC record without one is named
    // at its closing //, 7. A missing JASPAR row is named at the header found in its place.
    int line;  // 0: no line named (no motif at all)
  } cases[] = {
      {"MEME row of 3", meme + "MOTIF a\n" + lp + "0.25 0.25 0.5\n0.25 0.25 0.25 0.25\n", 7},
      {"MEME word in a row", meme + "MOTIF a\n" + lp + "0.25 0.25 x 0.5\n0.25 0.25 0.25 0.25\n", 7},
      {"MEME row sum", meme + "MOTIF a\n" + lp + "0.5 0.5 0.5 0.5\n0.25 0.25 0.25 0.25\n", 7},
      {"MEME rows short of w", meme + "MOTIF a\n" + lp + "0.25 0.25 0.25 0.25\n", 7},
      {"MEME alphabet", "MEME version 4\nALPHABET= ACDEFGHIKLMNPQRSTVWY\n", 2},
      {"MEME version", "MEME version 3\n", 1},
      {"MEME motif without matrix", meme + "MOTIF a\nMOTIF b\n" + lp + "1 0 0 0\n1 0 0 0\n", 5},
      {"MEME motif without id", meme + "MOTIF\n" + lp, 5},
      {"MEME row beyond w", meme + "MOTIF a\n" + lp + "1 0 0 0\n1 0 0 0\n1 0 0 0\n", 9},
      {"MEME alength", meme + "MOTIF a\nletter-probability matrix: alength= 20 w= 1\n", 6},
      {"JASPAR row letter", ">a x\nA [1 2]\nC [1 2]\nG [1 2]\nU [1 2]\n", 5},
      {"JASPAR bracket", ">a x\nA [1 2]\nC [1 2\nG [1 2]\nT [1 2]\n", 3},
      {"JASPAR lengths", ">a x\nA [1 2]\nC [1 2]\nG [1 2 3]\nT [1 2]\n", 4},
      {"JASPAR count", ">a x\nA [1 2]\nC [1 two]\nG [1 2]\nT [1 2]\n", 3},
      {"JASPAR negative", ">a x\nA [1 2]\nC [1 2]\nG [1 -2]\nT [1 2]\n", 4},
      {"JASPAR three rows", ">a x\nA [1 2]\nC [1 2]\nG [1 2]\n>b y\n", 5},
      {"JASPAR base twice", ">a x\nA [1 2]\nC [1 2]\nA [1 2]\nT [1 2]\n", 4},
      {"pfm ragged", ">a\n1 2 3\n1 2 3\n1 2\n1 2 3\n", 4},
      {"pfm word", ">a\n1 2 3 4\n1 2 x 4\n", 3},
      {"pfm shape", ">a\n1 2 3 4 5\n1 2 3 4 5\n1 2 3 4 5\n", 2},
      {"pfm header only", ">a\n>b\n1 2 3 4\n", 1},
      {"TRANSFAC row number", "AC a\nP0 A C G T\n01 1 2 3 4\n03 1 2 3 4\n//\n", 4},
      {"TRANSFAC row of 3", "AC a\nP0 A C G T\n01 1 2 3\n//\n", 3},
      {"TRANSFAC P0 bases", "AC a\nP0 A C T G\n01 1 2 3 4\n//\n", 2},
      {"TRANSFAC no matrix", "AC a\nP0 A C G T\n01 1 2 3 4\n//\nAC b\nXX\n//\n", 7},
      {"TRANSFAC row outside P0", "AC a\nP0 A C G T\n01 1 2 3 4\nXX\n02 1 2 3 4\n//\n", 5},
      {"TRANSFAC count", "AC a\nPO A C G T\n01 1 2 3 x\n//\n", 3},
      {"HOMER row of 3", ">AC\tm\t5.0\n0.5 0.5 0\n", 2},
      {"HOMER row sum", ">AC\tm\t5.0\n0.25\t0.25\t0.25\t0.25\n0.9\t0.9\t0\t0\n", 3},
      {"HOMER header", ">AC\tm\t5.0\n0.25\t0.25\t0.25\t0.25\n>CA\tm2\n0.25\t0.25\t0.25\t0.25\n", 3},
      {"unknown format", "\nhello\n", 2},
      {"empty file", "", 0},
      {"MEME without motifs", "MEME version 4\n\nALPHABET= ACGT\n", 0},
      {"TRANSFAC P0 alone", "VV  x\nXX\n//\nP0\n", 4},
  };
  for (const Case &c : cases) {
    std::vector<MotifMatrix> got;
    std::string error;
    EXPECT_FALSE(parseMotifText(c.text, "db.txt", &got, &error)) << c.what;
    // Nothing may be handed back from a refused text, even when a complete motif came before the
    // bad record, as in the "TRANSFAC no matrix" case.
    EXPECT_TRUE(got.empty()) << c.what;
    std::string want = c.line ? "Motif file db.txt line " + std::to_string(c.line) + ": "
                              : "Motif file db.txt holds no motif.";
    EXPECT_EQ(error.compare(0, want.size(), want), 0) << c.what << ": " << error;
    // The message must stay on one line, even though the texts refused hold many.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}

TEST(MotifFile, MissingFileRefused) {
  std::vector<MotifMatrix> got;
  std::string error;
  EXPECT_FALSE(readMotifFile("no/such/file.meme", &got, &error));
  // The whole message is compared here, and it names no line because there was no text to read.
  EXPECT_EQ(error, "Can't open motif file no/such/file.meme.");
}
