// The motif file reader: every bundled format read back to the same
// matrices, and each kind of malformed record refused with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motiffile.h"

// Feeds motif files and in-memory texts to the reader and checks what comes out: matrices, ids,
// names and the detected format on success, or an error naming the file and line on failure.
// Bundled files are read from disk, and one of them serves as the reference the others are
// compared with. The small texts go straight to parseMotifText under a made-up file name, from
// tables that pair a label, printed on failure, with the expected result. No state passes from one
// test to another.
static std::string bundled(const char *name) { return std::string(MOTIF_EXAMPLES) + "/" + name; }

// A failed read is recorded with its message but does not stop the test, since gtest's ASSERT
// macros cannot be used in a function that returns a value. Callers therefore check the size of
// the result before indexing it.
static std::vector<MotifMatrix> readOrFail(const std::string &path) {
  std::vector<MotifMatrix> got;
  std::string error;
  EXPECT_TRUE(readMotifFile(path.c_str(), &got, &error)) << error;
  return got;
}

TEST(MotifFile, EveryFormatReadsTheSameMatrices) {
  std::vector<MotifMatrix> want = readOrFail(bundled("known.jaspar"));
  // The JASPAR file is the reference for the other formats. Stopping here on a wrong count keeps
  // the want[0] lookups below in range.
  ASSERT_EQ(want.size(), 6u);
  // The first column of TV0001.1 holds the counts 4 2 1 13 of 20 sites.
  EXPECT_EQ(want[0].id, "TV0001.1");
  EXPECT_EQ(want[0].name, "TOL1");
  // Each count gets 0.25 added and the total gets 1, so a column still sums to 1: 4 of 20 becomes
  // 4.25 / 21, about 0.2024, and 13 of 20 becomes 13.25 / 21, about 0.6310.
  EXPECT_NEAR(want[0].cols[0][0], (4 + 0.25) / 21, 1e-12);
  EXPECT_NEAR(want[0].cols[0][3], (13 + 0.25) / 21, 1e-12);
  // Ids and columns are compared here, names are not. The tolerance of 2e-6 is far looser than the
  // 1e-12 above, so a file that holds rounded probabilities instead of counts can still agree.
  for (const char *name : {"known.meme", "known.pfm", "known_rows.pfm", "known.transfac", "known.motif"}) {
    std::vector<MotifMatrix> got = readOrFail(bundled(name));
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t k = 0; k < want.size(); k++) {
      EXPECT_EQ(got[k].id, want[k].id) << name;
      // Fatal on a mismatch, because the loop below indexes got by the width of want.
      ASSERT_EQ(got[k].cols.size(), want[k].cols.size()) << name << " " << want[k].id;
      for (size_t i = 0; i < want[k].cols.size(); i++)
        for (size_t b = 0; b < 4; b++)
          EXPECT_NEAR(got[k].cols[i][b], want[k].cols[i][b], 2e-6) << name << " " << want[k].id;
    }
  }
}

// Both .pfm layouts, bases as rows and positions as rows, must report the same kFormatPfm; which
// way round the matrix lies is not part of the format.
TEST(MotifFile, FormatToldFromTheContent) {
  struct Case {
    const char *file;
    MotifFormat format;
  } cases[] = {{"known.meme", kFormatMeme},         {"known.jaspar", kFormatJaspar},
               {"known.pfm", kFormatPfm},           {"known_rows.pfm", kFormatPfm},
               {"known.transfac", kFormatTransfac}, {"known.motif", kFormatHomer}};
  for (const Case &c : cases) {
    FILE *f = fopen(bundled(c.file).c_str(), "rb");
    ASSERT_TRUE(f);
    std::string text;
    char buf[4096];
    // Holds the bytes of the latest block. Appending exactly n of them keeps a short last block
    // from dragging in leftovers of the one before.
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    std::vector<MotifMatrix> got;
    std::string error;
    MotifFormat format;
    // The name passed is a bare "x" with no extension, so the format can come from the text alone.
    ASSERT_TRUE(parseMotifText(text, "x", &got, &error, &format)) << error;
    EXPECT_EQ(format, c.format) << c.file;
  }
}

// A 4 x 4 .pfm is read the way whose positions have equal totals.
TEST(MotifFile, SquarePfmLayoutFollowsTheTotals) {
  // Shared by both parses below. The second check reads got[0] again, so it also relies on a parse
  // replacing earlier motifs: the first matrix, if left in front, would give 7.25 / 11 there.
  std::vector<MotifMatrix> got;
  std::string error;
  // Columns sum to 10 each, rows do not: four rows of bases.
  ASSERT_TRUE(parseMotifText(">a\n7 1 1 0\n1 7 1 1\n1 1 7 1\n1 1 1 8\n", "x", &got, &error)) << error;
  // This cell is on the diagonal, so both layouts find the count 8 and the total decides. Its
  // column sums to 10, giving 8.25 / 11 = 0.75; read the other way its row sums to 11 and would
  // give 8.25 / 12 = 0.6875.
  EXPECT_NEAR(got[0].cols[3][3], (8 + 0.25) / 11, 1e-12);
  // Rows sum to 10 each: four positions.
  ASSERT_TRUE(parseMotifText(">a\n7 1 1 1\n1 7 1 1\n0 0 9 1\n2 2 2 4\n", "x", &got, &error)) << error;
  // Again a diagonal cell: its row sums to 10, giving 9.25 / 11, about 0.841, while its column
  // sums to 13 and would give 9.25 / 14, about 0.661.
  EXPECT_NEAR(got[0].cols[2][2], (9 + 0.25) / 11, 1e-12);
}

TEST(MotifFile, MalformedRecordsRefusedWithTheirLine) {
  const std::string meme = "MEME version 4\n\nALPHABET= ACGT\n\n";
  // Promises two rows. The cases that follow it with one row or three must be refused at the last
  // row present (7) or at the first surplus one (9).
  const std::string lp = "letter-probability matrix: alength= 4 w= 2\n";
  // The expected line is that of the offending text where there is one. Something missing is
  // reported where the reader can tell or where the record began: a JASPAR motif of three rows at
  // the next header (5), a MEME motif without a matrix at its own MOTIF line (5, not 6).
  struct Case {
    const char *what;
    std::string text;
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
    // Nothing may be handed out from a refused text, even when an earlier motif in it was
    // complete, as in the "HOMER header" case, where the first record is good and the second is
    // not.
    EXPECT_TRUE(got.empty()) << c.what;
    std::string want = c.line ? "Motif file db.txt line " + std::to_string(c.line) + ": "
                              : "Motif file db.txt holds no motif.";
    EXPECT_EQ(error.compare(0, want.size(), want), 0) << c.what << ": " << error;
    // The message has to stay on one line, though the texts it complains about have several.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}

TEST(MotifFile, MissingFileRefused) {
  std::vector<MotifMatrix> got;
  std::string error;
  EXPECT_FALSE(readMotifFile("no/such/file.meme", &got, &error));
  // The whole message is compared: it repeats the path as given and names no line, as nothing was
  // read.
  EXPECT_EQ(error, "Can't open motif file no/such/file.meme.");
}

// Databases as they are distributed: comments, a byte-order mark, old line
// ends, a matrix without a header, MEME 5 alphabets, records without ids,
// and the ids and names each format writes.
TEST(MotifFile, DatabasesAsDistributedReadWithIdsAndNames) {
  // Square, and neither its rows nor its columns have equal totals. The cases that use it check
  // ids and a width of 4, which is the same in either layout.
  const std::string rows = "4 15 0 3\n2 1 17 2\n13 1 2 4\n1 3 1 15\n";
  // Four base rows of two counts each, hence the width of 2 in the cases using it.
  const std::string jasparRows = "A [ 4 2 ]\nC [ 1 9 ]\nG [ 5 0 ]\nT [ 0 1 ]\n";
  const std::string memeMotif = "MOTIF m1 SOX2\nletter-probability matrix: alength= 4 w= 2\n0.1 0.2 0.3 0.4\n"
                                "0.7 0.1 0.1 0.1\n";
  // The "~" lines pair each base with its complement. They are needed: a block listing A, C, G and
  // T without them is refused in a later test. The N, X and "." lines define ambiguity codes and
  // must not make the alphabet count as something other than DNA.
  const std::string alphabet =
      "ALPHABET \"DNA\" DNA-LIKE\nA \"Adenine\" CC0000 ~ T \"Thymine\" 008000\n"
      "C \"Cytosine\" 0000CC ~ G \"Guanine\" FFB300\nN \"Any base\" = ACGT\nX = ACGT\n. = ACGT\nEND ALPHABET\n";
  struct Case {
    // The file name matters when a matrix has no header: its id is then the name without directory
    // and last extension, so "dir/MA0139.1.pfm" gives "MA0139.1", inner dot kept.
    const char *what, *file;
    std::string text;
    // In file order, one pair per motif, so its size is also the expected number of motifs. An
    // empty second string means that the record yields no name.
    std::vector<std::pair<std::string, std::string>> idsAndNames;
    // One width for all motifs of a case.
    int width;
  } cases[] = {
      {"comments before and between .pfm records", "db.pfm",
       "# JASPAR2022 vertebrates\n# Retrieved from somewhere\n# Date\n>MA0139.1_MA0139.1.CTCF\n" + rows +
           "# between\n>MA0004.1_Arnt\n" + rows,
       {{"MA0139.1", "CTCF"}, {"MA0004.1", "Arnt"}}, 4},
      {"comments in JASPAR", "db.jaspar", "# top\n>MA0139.1 CTCF\n" + jasparRows + "# end\n", {{"MA0139.1", "CTCF"}}, 2},
      {"byte-order mark before JASPAR", "db.jaspar", "\xef\xbb\xbf>MA0139.1 CTCF\n" + jasparRows,
       {{"MA0139.1", "CTCF"}}, 2},
      {"byte-order mark before MEME", "db.meme", "\xef\xbb\xbfMEME version 4\n\nALPHABET= ACGT\n\n" + memeMotif,
       {{"m1", "SOX2"}}, 2},
      {"CR-only line ends", "db.pfm", ">a\r1 2 3 4\r4 3 2 1\r", {{"a", ""}}, 2},
      {"CR LF line ends", "db.pfm", ">a\r\n1 2 3 4\r\n4 3 2 1\r\n", {{"a", ""}}, 2},
      {"a single matrix without a header", "dir/MA0139.1.pfm", "4 15 0 3 1\n2 1 17 2 1\n13 1 2 4 1\n1 3 1 15 1\n",
       {{"MA0139.1", ""}}, 5},
      {"a headerless matrix after comments", "x.txt", "# one matrix\n" + rows, {{"x", ""}}, 4},
      {"MEME 5 alphabet block of plain DNA", "db.meme", "MEME version 5\n\n" + alphabet + "\nstrands: + -\n\n" + memeMotif,
       {{"m1", "SOX2"}}, 2},
      {"TRANSFAC record without AC or ID takes DE", "db.tf",
       "DE  swTwTGC\nP0 A C G T\n1 1 2 3 4\n2 4 3 2 1\nXX\n//\n", {{"swTwTGC", ""}}, 2},
      {"TRANSFAC records without any name are numbered", "db.tf",
       "P0 A C G T\n1 1 2 3 4\n//\nP0 A C G T\n1 1 2 3 4\n//\n", {{"motif1", ""}, {"motif2", ""}}, 1},
      {"TRANSFAC AC and ID", "db.tf", "AC  M00001\nID  V$MYOD_01\nP0 A C G T\n01 1 2 3 4\n//\n",
       {{"M00001", "V$MYOD_01"}}, 1},
      {"HOMER name field and its factor", "db.motif",
       ">TTGCAT\tCTCF(Zf)/CEBP-CTCF-ChIP-Seq/Homer\t6.5\n0.1\t0.2\t0.3\t0.4\n0.7\t0.1\t0.1\t0.1\n",
       {{"CTCF(Zf)/CEBP-CTCF-ChIP-Seq/Homer", "CTCF"}}, 2},
      {"HOMER header written with blanks", "db.motif",
       ">TTGCAT   Sox2(HMG)/mES-Sox2-ChIP-Seq/Homer   6.5\n0.1 0.2 0.3 0.4\n0.7 0.1 0.1 0.1\n",
       {{"Sox2(HMG)/mES-Sox2-ChIP-Seq/Homer", "Sox2"}}, 2},
      {"an id with an underscore that is not a database id", "db.pfm", ">oligos_6nt_m1\n" + rows,
       {{"oligos_6nt_m1", ""}}, 4},
  };
  for (const Case &c : cases) {
    std::vector<MotifMatrix> got;
    std::string error;
    ASSERT_TRUE(parseMotifText(c.text, c.file, &got, &error)) << c.what << ": " << error;
    ASSERT_EQ(got.size(), c.idsAndNames.size()) << c.what;
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].id, c.idsAndNames[k].first) << c.what;
      EXPECT_EQ(got[k].name, c.idsAndNames[k].second) << c.what;
      EXPECT_EQ(got[k].cols.size(), (size_t)c.width) << c.what;
    }
  }
}

// The same counts read from a file with CR-only line ends, a byte-order mark
// and comments as from the plain file.
TEST(MotifFile, LineEndsAndMarksDoNotChangeTheMatrix) {
  const std::string plain = ">a\n1 2 3 4\n4 3 2 1\n9 0 0 1\n";
  // The same three rows as plain, with each newline turned into a carriage return and a mark and
  // comment put in front.
  std::string cr = "\xef\xbb\xbf# c\r>a\r1 2 3 4\r4 3 2 1\r9 0 0 1\r";
  std::vector<MotifMatrix> want, got;
  std::string error;
  ASSERT_TRUE(parseMotifText(plain, "x", &want, &error)) << error;
  ASSERT_TRUE(parseMotifText(cr, "x", &got, &error)) << error;
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].cols.size(), want[0].cols.size());
  // Compared exactly, not within a tolerance: equal counts go through the same arithmetic, so any
  // difference means that a number was read differently.
  for (size_t i = 0; i < want[0].cols.size(); i++)
    for (size_t b = 0; b < 4; b++) EXPECT_EQ(got[0].cols[i][b], want[0].cols[i][b]);
}

// Refusals of files that change format, of unusable totals, of binary data
// and of other alphabets, each at its line with what is wrong.
TEST(MotifFile, MixedFormatsTotalsAndBinaryRefusedAtTheirLine) {
  const std::string meme = "MEME version 4\n\nALPHABET= ACGT\n\nMOTIF a\n"
                           "letter-probability matrix: alength= 4 w= 1\n0.25 0.25 0.25 0.25\n\n";
  const std::string jaspar = ">MA1 X\nA [ 1 ]\nC [ 1 ]\nG [ 1 ]\nT [ 1 ]\n";
  struct Case {
    const char *what;
    std::string text;
    // For a bad total this is the line of the record's start, here 1, and the message gives the
    // position counted from 1. A total can be infinite though each count is finite: 1e308 + 1e308
    // overflows a double.
    int line;
    // A fragment that must occur somewhere after the line number, so a text refused at the right
    // line for the wrong reason still fails.
    const char *says;
  } cases[] = {
      {"JASPAR after MEME", meme + jaspar, 9, "a '>' header in a MEME file"},
      {"TRANSFAC after MEME", meme + "AC  M1\nP0 A C G T\n01 1 1 1 1\n//\n", 9, "a TRANSFAC line in a MEME file"},
      {"MEME after JASPAR", jaspar + "MOTIF b\n", 6, "a MEME line in a JASPAR file"},
      {"JASPAR after TRANSFAC", "AC  M1\nP0 A C G T\n01 1 1 1 1\n//\n" + jaspar, 5, "a '>' header in a TRANSFAC file"},
      {"JASPAR rows in a .pfm file", ">a\n1 2 3 4\n>b\nA [ 1 ]\n", 4, "a JASPAR row in a .pfm file"},
      {"MEME after HOMER", ">ACGT\tm\t5\n0.25 0.25 0.25 0.25\nMOTIF x\n", 3, "a MEME line in a HOMER file"},
      {"a .pfm header after a headerless matrix", "1 2 3 4\n4 3 2 1\n>b\n1 2 3 4\n", 3,
       "a '>' header after a matrix without one"},
      {"infinite row total", ">a\n1e308 1e308 1 1\n1 1 1 1\n", 1, "position 1 has a total of infinity"},
      {"row of zeros", ">a\n1 1 1 1\n0 0 0 0\n", 1, "position 2 has a total of 0"},
      {"JASPAR column of zeros", ">a x\nA [ 1 0 ]\nC [ 1 0 ]\nG [ 1 0 ]\nT [ 1 0 ]\n", 1, "position 2 has a total of 0"},
      {"TRANSFAC infinite total", "AC  M1\nP0 A C G T\n01 1e308 1e308 1 1\n//\n", 1, "a total of infinity"},
      {"NUL byte", std::string(">a\n1 2 3 4\n1 2\0 3 4\n", 19), 3, "a NUL byte"},
      {"HOMER threshold not a number", ">ACGT\tCTCF/Homer\tsix\n0.25 0.25 0.25 0.25\n", 1,
       "the HOMER threshold field 'six' is not a number"},
      {"HOMER threshold not a number, blanks", ">ACGT CTCF/Homer six\n0.25 0.25 0.25 0.25\n", 1,
       "the HOMER threshold field 'six' is not a number"},
      {"MEME alphabet block of RNA", "MEME version 5\nALPHABET \"RNA\" RNA-LIKE\nA\nC\nG\nU\nEND ALPHABET\n", 2,
       "only an alphabet of A, C, G and T"},
      {"MEME alphabet block without complements", "MEME version 5\nALPHABET \"D\"\nA\nC\nG\nT\nEND ALPHABET\n", 2,
       "only an alphabet of A, C, G and T"},
      {"MEME alphabet block without its end", "MEME version 5\nALPHABET \"DNA\"\nA ~ T\nC ~ G\n", 2,
       "without its END ALPHABET"},
  };
  for (const Case &c : cases) {
    std::vector<MotifMatrix> got;
    std::string error;
    EXPECT_FALSE(parseMotifText(c.text, "db.txt", &got, &error)) << c.what;
    EXPECT_TRUE(got.empty()) << c.what;
    // Unlike the earlier table, each case here names a line, so there is no form for a file
    // without motifs.
    std::string want = "Motif file db.txt line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.compare(0, want.size(), want), 0) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}

// A file of NUL bytes without end (/dev/zero) is refused at its first
// block, not read on.
TEST(MotifFile, EndlessBinaryFileRefusedAtOnce) {
  std::vector<MotifMatrix> got;
  std::string error;
  // The device never reports an end of file, so a reader that loaded the whole file before
  // checking it would not return.
  EXPECT_FALSE(readMotifFile("/dev/zero", &got, &error));
  EXPECT_EQ(error, "Motif file /dev/zero line 1: a NUL byte, not text: this is not a motif file.");
}
