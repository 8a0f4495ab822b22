#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fatal_throw.h"
#include "finder_testutil.h"
#include "help.h"
#include "option_lists.h"
#include "options.h"
#include "optiontable.h"
#include "widths.h"

namespace {

// A real file for -i, -f and -b to open.
class Options : public ::testing::Test {
 protected:
  std::string file;
  void SetUp() override {
    char name[] = "/tmp/tolvex-options-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    file = name;
  }
  void TearDown() override { unlink(file.c_str()); }

  // The streams of the latest parse.
  Streams st{};
  Input parse(std::vector<std::string> words) {
    Args a(std::move(words));
    Input in;
    parseInput(&in, &st, a.argc(), a.argv());
    return in;
  }
  // The message of the fatal error the command line ends with ("" if none).
  std::string refusal(std::vector<std::string> words) {
    try {
      parse(std::move(words));
    } catch (const FatalError &e) {
      return e.what();
    }
    return "";
  }
  // The first line of the refusal: the option's own message.
  std::string message(std::vector<std::string> words) {
    std::string m = refusal(std::move(words));
    return m.substr(0, m.find('\n'));
  }
  // The line after it, that says what to do ("" without one).
  std::string detail(std::vector<std::string> words) {
    std::string m = refusal(std::move(words));
    size_t nl = m.find('\n');
    return nl == std::string::npos ? "" : m.substr(nl + 1);
  }
};

// Everything that lists the options agrees with the table: getopt's tables
// know every name of every row (its alias too) with its argument and
// nothing else; --help-all and the manual page name each row once.
TEST(OptionTable, EveryListNamesEachRowOnce) {
  const std::vector<const OptionDef *> &table = tolvexDefs();
  std::map<std::string, int> by = rowsByName(table);
  EXPECT_EQ(getoptNames(table, getoptTables(table)), expectedNames(table));
  Entries rows = sorted(everyRow(table));
  EXPECT_EQ(sorted(helpRows(by, helpAllText(kOptions, kOptionCount), 15)), rows);
  EXPECT_EQ(sorted(manRows(by, MAN_PAGES "/Tolvex.1.in")), rows);
  for (size_t k = 0; k < kOptionCount; k++) {
    EXPECT_NE(kOptions[k].set, nullptr) << k;
    EXPECT_NE(kOptions[k].def.help, nullptr) << k;
  }
}

// The readings above tell a list that is off: a name no row has, a row
// named twice or not at all, a value getopt would not ask for.
TEST(OptionTable, ListsThatDisagreeShow) {
  const OptionDef w = {'w', nullptr, nullptr, "N", 4, 25, 10, "10", "width", nullptr, 0};
  const OptionDef seed = {0, "seed", nullptr, "N", 1, 9, 0, nullptr, "seed", nullptr, 0};
  const OptionDef flag = {0, "flag", "flags", nullptr, 0, 0, 0, nullptr, "flag", nullptr, 0};
  std::vector<const OptionDef *> table = {&w, &seed, &flag};
  std::map<std::string, int> by = rowsByName(table);
  EXPECT_EQ(getoptNames(table, getoptTables(table)), expectedNames(table));
  GetoptTables t = getoptTables(table);
  t.shorts = "+:w";  // -w without its ':'
  EXPECT_NE(getoptNames(table, t), expectedNames(table));
  t = getoptTables(table);
  t.longs.insert(t.longs.begin(), {"extra", no_argument, nullptr, 'w'});
  EXPECT_NE(getoptNames(table, t), expectedNames(table));
  Entries rows = sorted(everyRow(table));
  std::string help;
  for (const OptionDef *o : table) help += optionHelpLines(*o, 15);
  EXPECT_EQ(sorted(helpRows(by, help, 15)), rows);
  EXPECT_NE(sorted(helpRows(by, help + "  --nosuch       what\n", 15)), rows);
  EXPECT_NE(sorted(helpRows(by, help + optionHelpLines(seed, 15), 15)), rows);
  EXPECT_NE(sorted(helpRows(by, optionHelpLines(w, 15), 15)), rows);
  char name[] = "/tmp/tolvex-man-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(name) << ".SH OPTIONS\n.TP\n.BI \\-w \" n\"\ntext\n.TP\n.BI \\-\\-seed \" n\"\n"
                         ".TP\n.BR \\-\\-flag \", \" \\-\\-flags\n.SH EXIT STATUS\n.TP\n.B 0\n";
  EXPECT_EQ(sorted(manRows(by, name)), rows);
  std::ofstream(name, std::ios::app) << ".SH OPTIONS\n.TP\n.B \\-\\-other\n";
  EXPECT_NE(sorted(manRows(by, name)), rows);
  unlink(name);
}

TEST_F(Options, Defaults) {
  Input in = parse({"-i", file});
  EXPECT_EQ(in.width, 10);
  EXPECT_EQ(in.topSeq, 5);
  EXPECT_EQ(in.confirmSeq, 0);
  EXPECT_EQ(in.mtfCand, 30);
  EXPECT_EQ(in.reportNum, 5);
  EXPECT_EQ(in.refineIter, 10);
  EXPECT_EQ(in.quiet, 0);
  EXPECT_EQ(in.local, 1);
  EXPECT_EQ(in.expBases, 0.0);
  EXPECT_STREQ(in.jobID, "");
  EXPECT_EQ(st.out, stderr);
  EXPECT_EQ(st.in.bgFreqFile, nullptr);
  EXPECT_EQ(st.in.bgSeqFile, nullptr);
  EXPECT_NE(st.in.seqFile, nullptr);
  EXPECT_EQ(in.scanCut, std::log(100.0));
  EXPECT_EQ(in.minMatch, 0);
  EXPECT_EQ(in.pseudoSum, 0.0);
}

TEST_F(Options, ScanCutFollowsWidth) {
  EXPECT_EQ(parse({"-i", file, "-w", "25"}).scanCut, std::log(250.0));
  EXPECT_EQ(parse({"-w4", "-i", file}).scanCut, std::log(40.0));
}

// A number is the whole argument: nothing before or after it is let pass
// (a "%d" reading would take 12,15,19 as 12 and 8.5 as 8, silently).
TEST_F(Options, IntegerReading) {
  struct {
    const char *value;
    int top;
  } cases[] = {{"8", 8}, {"+7", 7}, {"25", 25}};
  for (auto &c : cases) {
    EXPECT_EQ(parse({"-i", file, "-t", c.value}).topSeq, c.top) << c.value;
    EXPECT_EQ(parse({"-i", file, std::string("-t") + c.value}).topSeq, c.top) << c.value;
  }
  for (const char *bad : {"12ab", "8.5", " 9", "\t\n11", "12,,19", "9 ", "0x10", "1e1", "--8"}) {
    EXPECT_EQ(message({"-i", file, "-w", bad}), "Wrong motif width input.") << bad;
    EXPECT_EQ(message({"-i", file, std::string("-w") + bad}), "Wrong motif width input.") << bad;
  }
  // An overflowing number is no number, not its low 32 bits.
  EXPECT_EQ(message({"-i", file, "-c", "4294967300"}), "Wrong confirm sequences.");
  EXPECT_EQ(parse({"-i", file, "-c", "2147483647"}).confirmSeq, 2147483647);
  // The long options follow the same rule.
  EXPECT_EQ(message({"-i", file, "--threads", "2,4"}),
            "Wrong number of threads: --threads takes a whole number from 1 to 1024.");
  EXPECT_EQ(message({"-i", file, "--seed", " 5"}),
            "Wrong random seed: --seed takes a whole number from 1 to 2147483646.");
}

// The line after a refused value names the option, what it takes and what
// it got, quoted as a shell would read it back.
TEST_F(Options, RefusalSaysWhatTheOptionTakes) {
  const struct {
    std::vector<std::string> words;
    const char *detail;
  } cases[] = {
      {{"-w", "30"}, "-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 30."},
      {{"-w", "8.5"}, "-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 8.5."},
      {{"-w", ""}, "-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got ''."},
      {{"-w", "1 2"}, "-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got '1 2'."},
      {{"-t", "0"}, "-t takes a whole number from 1 to 100; got 0."},
      {{"-c", "0"}, "-c takes a whole number from 1 up; got 0."},
      {{"-r", "31"}, "-r takes a whole number from 1 to 30; got 31."},
      {{"-g", "2"}, "-g takes 0 or 1; got 2."},
      {{"-l", "x"}, "-l takes 0 or 1; got x."},
      {{"-e", "50"}, "-e takes a number from 100 to 6000; got 50."},
      {{"-y", "50"}, "-y takes a job number from 0 to 49 of at most 3 characters; got 50."},
  };
  for (const auto &c : cases) {
    std::vector<std::string> words = {"-i", file};
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(detail(words), c.detail) << c.words[0] << " " << c.words[1];
  }
}

TEST_F(Options, Boundaries) {
  struct {
    const char *opt;
    const char *ok[2];
    const char *bad[3];
    const char *message;
  } cases[] = {
      {"-w", {"4", "25"}, {"3", "26", ""}, "Wrong motif width input."},
      {"-t", {"1", "100"}, {"0", "101", "x"}, "Wrong top sequences."},
      {"-c", {"1", "2147483647"}, {"0", "-1", "q"}, "Wrong confirm sequences."},
      {"-s", {"1", "100"}, {"0", "101", "-"}, "Wrong top motif candidates."},
      {"-r", {"1", "30"}, {"0", "31", "r"}, "Wrong top final motifs to report."},
      {"-n", {"1", "100"}, {"0", "101", ""}, "Wrong top motif candidates."},
      {"-g", {"0", "1"}, {"2", "-1", "x"}, "Wrong background run."},
      {"-l", {"0", "1"}, {"2", "-1", "x"}, "Wrong input: local -l."},
      {"-y", {"0", "49"}, {"50", "-1", "abc"}, "Wrong input: jobID -y."},
      {"-e", {"100", "6000"}, {"99.99", "6000.5", "nan"}, "Wrong expected bases/site."},
  };
  for (auto &c : cases) {
    for (const char *v : c.ok) EXPECT_EQ(refusal({"-i", file, c.opt, v}), "") << c.opt << v;
    for (const char *v : c.bad) {
      EXPECT_EQ(message({"-i", file, c.opt, v}), c.message) << c.opt << v;
      EXPECT_EQ(detail({"-i", file, c.opt, v}).rfind(std::string(c.opt) + " takes ", 0), 0u) << c.opt << v;
    }
  }
}

TEST_F(Options, ExpectedBases) {
  EXPECT_EQ(parse({"-i", file, "-e", "1e3"}).expBases, 1000.0);
  EXPECT_EQ(parse({"-i", file, "-e", "3000.5"}).expBases, 3000.5);
  EXPECT_EQ(parse({"-i", file, "-e", "+250"}).expBases, 250.0);
  for (const char *v : {"inf", "-inf", "", "abc", "50", "NAN", "2500abc", " 250", "250 ", "1e3,2e3"})
    EXPECT_EQ(message({"-i", file, "-e", v}), "Wrong expected bases/site.") << v;
}

TEST_F(Options, JobIdentifier) {
  EXPECT_STREQ(parse({"-i", file, "-y", "4a"}).jobID, "4a");
  EXPECT_STREQ(parse({"-i", file, "-y", " 5"}).jobID, " 5");
  EXPECT_STREQ(parse({"-i", file, "-y", "+3"}).jobID, "+3");
  EXPECT_STREQ(parse({"-i", file, "-y", "049"}).jobID, "049");
  // Four characters do not fit the field: refused, not cut.
  EXPECT_EQ(message({"-i", file, "-y", "0001"}), "Wrong input: jobID -y.");
  EXPECT_EQ(message({"-i", file, "-y", "12 x"}), "Wrong input: jobID -y.");
}

TEST_F(Options, LaterValueWins) {
  Input in = parse({"-w", "8", "-i", file, "-w", "12", "-t", "3", "-t7"});
  EXPECT_EQ(in.width, 12);
  EXPECT_EQ(in.topSeq, 7);
}

TEST_F(Options, EachOptionActedOnWhenMet) {
  // The refused -w comes before the missing file is even looked at.
  EXPECT_EQ(message({"-w", "3", "-i", "no/such/file"}), "Wrong motif width input.");
  EXPECT_EQ(message({"-i", "no/such/file", "-w", "3"}), "Can't open input sequence file.");
}

// The options stop at the first argument that is not one (or at "--"); an
// argument left after them is refused, not silently ignored.
TEST_F(Options, ArgumentsLeftAfterTheOptionsAreRefused) {
  const char *left = " after the options: every value follows its option.";
  EXPECT_EQ(refusal({"-i", file, "extra", "-w", "3"}), std::string("Unexpected argument extra") + left);
  EXPECT_EQ(refusal({"-i", file, "--", "-w", "3"}), std::string("Unexpected argument -w") + left);
  EXPECT_EQ(refusal({"input", "-i", file}), std::string("Unexpected argument input") + left);
  EXPECT_EQ(refusal({"-i", file}), "");
}

// An unknown option or a missing value is refused with one line of its own.
TEST_F(Options, UnknownOptionsAndMissingValuesAreRefused) {
  const struct {
    std::vector<std::string> words;
    const char *message;
  } cases[] = {
      {{"-i", file, "-x", "-w", "6"}, "Unknown option -x: Tolvex --help lists the options."},
      // A byte of 128 and above is named by its byte wherever it stands,
      // not by the argument before it.
      {{"-\xc3\xa9"}, "Unknown option -\xc3: Tolvex --help lists the options."},
      {{"-i", file, "-\xc3\xa9"}, "Unknown option -\xc3: Tolvex --help lists the options."},
      {{"-i", file, "-\xa9"}, "Unknown option -\xa9: Tolvex --help lists the options."},
      {{"-i", file, "-\xe9w8"}, "Unknown option -\xe9: Tolvex --help lists the options."},
      {{"-i", file, "--sc=x"}, "Unknown option --sc: Tolvex --help lists the options.\n"
                               "--sc is the start of more than one option: --scan, --scan-p, --scan-bed, --scan-summary."},
      {{"-i", file, "--he"}, "Unknown option --he: Tolvex --help lists the options.\n"
                             "--he is the start of more than one option: --help, --help-all."},
      {{"-i", file, "--nosuch=3"}, "Unknown option --nosuch: Tolvex --help lists the options."},
      {{"-i", file, "-w"}, "Option -w needs a value."},
      {{"-i", file, "--html"}, "Option --html needs a value."},
  };
  for (const auto &c : cases) EXPECT_EQ(refusal(c.words), c.message) << c.words.back();
}

TEST_F(Options, Files) {
  Args a({"-i", file, "-f", file, "-b", file});
  Input in;
  parseInput(&in, &st, a.argc(), a.argv());
  EXPECT_NE(st.in.bgFreqFile, nullptr);
  EXPECT_NE(st.in.bgSeqFile, nullptr);
  // The names, kept for read errors, are those of the command line.
  EXPECT_EQ(in.seqFileName, file);
  EXPECT_EQ(in.bgSeqFileName, file);
  EXPECT_EQ(refusal({"-i", file, "-f", "no/such"}),
            "Can't open background frequency file.\nno/such: No such file or directory");
  EXPECT_EQ(refusal({"-i", file, "-b", "no/such"}),
            "Can't open background sequence file.\nno/such: No such file or directory");
  EXPECT_EQ(refusal({"-i", file, "-o", "no/such/dir/out"}),
            "Can't open output file.\nno/such/dir/out: No such file or directory");
  EXPECT_EQ(refusal({"-i", file, "--html", file + "/x.html"}),
            "Can't open HTML report file.\n" + file + "/x.html: Not a directory");
  EXPECT_EQ(refusal({"-i", file, "--logos", file}), "Can't open logo directory.\n" + file + ": Not a directory");
  EXPECT_EQ(refusal({"-w", "8"}), "No input sequence file specified.");
}

// -o gets its stream at once, but the file is put in place only once the
// report is whole: until then a new one does not exist.
TEST_F(Options, OutputFileIsPutInPlaceAtTheEnd) {
  std::string out = file + ".out";
  parse({"-o", out, "-i", file});
  EXPECT_NE(st.out, stderr);
  EXPECT_EQ(st.out, st.report.f);
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  fputs("report\n", st.out);
  ASSERT_TRUE(closeReport(&st));
  EXPECT_EQ(st.out, stderr);
  std::ifstream f(out);
  std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "report\n");
  unlink(out.c_str());
  // "-" is standard output, which closeReport leaves open.
  Input in = parse({"-o", "-", "-i", file});
  EXPECT_EQ(st.out, stdout);
  EXPECT_EQ(in.reportOnStdout, 1);
  EXPECT_EQ(st.report.f, nullptr);
}

// Every refused value after -o leaves the report file as it was: a refused
// run loses no report (it used to empty it, or keep the banner alone).
TEST_F(Options, RefusedValueAfterOutputKeepsIt) {
  std::string out = file + ".out";
  const std::vector<std::string> refused[] = {
      {"--threads", "0"}, {"--threads", "x"}, {"-w", "3"}, {"--seed", "0"}, {"-e", "7"}};
  for (const std::vector<std::string> &bad : refused) {
    FILE *f = fopen(out.c_str(), "w");
    fputs("an earlier report\n", f);
    fclose(f);
    std::vector<std::string> words = {"-o", out, "-i", file};
    words.insert(words.end(), bad.begin(), bad.end());
    EXPECT_NE(refusal(words), "") << bad[0];
    std::ifstream kept(out);
    std::string got((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "an earlier report\n") << bad[0] << " " << bad[1];
    st = {};  // the refusal closed what the command line had opened
  }
  unlink(out.c_str());
  // Where there was no file, a refused run makes none.
  EXPECT_NE(refusal({"-o", out, "-i", file, "-w", "99"}), "");
  EXPECT_NE(access(out.c_str(), F_OK), 0);
}

TEST_F(Options, WidthsStoredWithTheFirstAsWidth) {
  Input one = parse({"-i", file});
  EXPECT_EQ(one.widths, std::vector<int>({10}));
  Input in = parse({"-i", file, "-w", "16,8-12:2"});
  EXPECT_EQ(in.widths, std::vector<int>({8, 10, 12, 16}));
  EXPECT_EQ(in.width, 8);
  EXPECT_EQ(in.scanCut, std::log(80.0));
  // Several widths order the report by the statistics: the letters are kept.
  EXPECT_EQ(in.keepLetters, 1);
  EXPECT_EQ(one.keepLetters, 0);
  // A later -w replaces the whole list.
  EXPECT_EQ(parse({"-i", file, "-w", "8-20", "-w", "14"}).widths, std::vector<int>({14}));
  EXPECT_EQ(message({"-i", file, "-w", "8-20", "-w", "3-30"}), "Wrong motif width input.");
}

TEST_F(Options, SeveralWidthsTakeTheExtraOutputs) {
  std::string dir = file + ".d";
  for (const char *opt : {"--meme", "--sites", "--html", "--summary", "--logos"}) {
    std::string out = file + ".out";
    EXPECT_EQ(refusal({"-i", file, "-w", "8,9", opt, std::string(opt) == "--logos" ? dir : out}), "") << opt;
    for (StagedOutput *x : extraFiles(st.extras)) discardStaged(x);
    unlink(out.c_str());
  }
  rmdir(dir.c_str());
  // Without -w the statistics search their own widths: the flag tells.
  EXPECT_TRUE(parse({"-i", file, "-w", "10"}).widthGiven);
  EXPECT_FALSE(parse({"-i", file}).widthGiven);
}


TEST_F(Options, AnalysisSwitches) {
  Input in = parse({"-i", file});
  EXPECT_EQ(in.noDust, 0);
  EXPECT_EQ(in.allCandidates, 0);
  EXPECT_EQ(in.evalue, 0.05);
  in = parse({"-i", file, "--no-dust", "--all-candidates", "--evalue", "1e-10"});
  EXPECT_EQ(in.noDust, 1);
  EXPECT_EQ(in.allCandidates, 1);
  EXPECT_EQ(in.evalue, 1e-10);
  EXPECT_EQ(parse({"-i", file, "--evalue=20"}).evalue, 20.0);
  for (const char *v : {"0", "-1", "", "abc", "0.05x", "inf", "nan", "1e999"})
    EXPECT_EQ(refusal({"-i", file, "--evalue", v}),
              "Wrong E-value: --evalue takes a number above 0, such as 0.05 or 1e-10.") << v;
}

}  // namespace
