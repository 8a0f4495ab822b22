#include "options.h"

#include <cmath>
#include <getopt.h>

#include "cmdline.h"
#include "encoding.h"
#include "extras.h"
#include "fatal.h"
#include "optionchecks.h"
#include "optionsetters.h"
#include "optiontable.h"
#include "provenance.h"

void printUsage() {
  // Fixed wording, kept as it stands (typos such as "expectd" included): do not reword.
  fprintf(stderr, "Tolvexmodule usage:\n");
  fprintf(stderr, "\t-i <input sequences>\n");
  fprintf(stderr, "\t-w <motif width (default %d)>\n", optionDefault('w'));
  fprintf(stderr, "\t-t <number of top sequences to look for candidate motifs (default %d)>\n",
          optionDefault('t'));
  fprintf(stderr, "\t-c <number of top sequences to confirm candidate motifs (default whole dataset)>\n");
  fprintf(stderr, "\t-e <expectd bases per motif site in the top sequences (don't specify if unknown)>\n");
  fprintf(stderr, "\t-f <background frequency file (default yeast genome intergenic region)>\n");
  fprintf(stderr, "\t-b <background sequence file (default input sequences)>\n");
  fprintf(stderr, "\t-s <number of candidate motifs to scan and refine (default %d)>\n",
          optionDefault('s'));
  fprintf(stderr, "\t-r <number of top motifs to report at the end (default %d)>\n",
          optionDefault('r'));
  fprintf(stderr, "\t-n <number of refinement iterations (default %d)>\n", optionDefault('n'));
  fprintf(stderr, "\t-o <output file (default stdout)>\n");
  fprintf(stderr, "\t-g 1 <if you don't want to see messages during the run>\n");
  fflush(stderr);
  errorExit("%s", "");
}

namespace {

// Zeroes the record and the streams and stores the defaults of the table.
void setDefaults(Input *in, Streams *st) {
  *in = Input{};
  discardStaged(&st->report);
  for (StagedOutput *x : extraFiles(st->extras)) discardStaged(x);
  *st = Streams{};
  in->width = optionDefault('w');
  in->widths = {in->width};
  in->evalue = kDefaultEvalue;
  in->topSeq = optionDefault('t');
  in->confirmSeq = optionDefault('c');
  in->mtfCand = optionDefault('s');
  in->reportNum = optionDefault('r');
  in->refineIter = optionDefault('n');
  in->quiet = optionDefault('g') != 0;
  in->local = optionDefault('l') != 0;
  in->shuffleOrder = (int)optionInfo(0, "shuffle-order").def;
  in->nullRuns = (int)optionInfo(0, "null-runs").def;
  in->wordSeeds = true;
  in->scanP = kDefaultScanP;
  st->out = stderr;
  st->peaks.size = (int)optionInfo(0, "size").def;
}

// Takes the options one by one in command-line order, each row's setter
// acting on its value at once; then refuses an argument left after them.
void readOptions(OptionParse &p, int argc, char **argv) {
  static const GetoptTables tables = getoptTables(tolvexDefs());
  argv[0] = const_cast<char *>("Tolvex");  // getopt's diagnostics name the program
  optind = 0;                             // full restart of getopt's scan
  opterr = 0;                             // a mistake is refused with a line of our own
  int c;
  while ((c = getopt_long(argc, argv, tables.shorts.c_str(), tables.longs.data(), nullptr)) != -1) {
    int k = optionIndex(tolvexDefs(), c);
    if (k < 0)  // an unknown option or a missing value
      refuseOption(optionMistake("Tolvex", c, tables.longs.data(), argv).c_str(),
                   c == '?' ? ambiguousOptions(tables.longs.data(), argv) : "");
    p.given[(size_t)k] = true;
    kOptions[k].set(p, kOptions[k], optarg);
  }
  if (optind < argc) refuseOption(leftoverArgument(argv[optind]).c_str());
}

// What follows from the options once they are checked.
void deriveSettings(Input *in, const Streams *st) {
  // The report's search: the one width, or with several the first; the
  // driver runs every width of the list.
  in->width = in->widths.front();
  in->seed = idum;
  // With several widths the statistics order the report's motifs.
  in->keepLetters = wantsStats(st->extras, in) || in->widths.size() > 1 || !st->enrich.empty() ||
                    (in->centred && (st->extras.html.f || st->extras.summary.f));
  if (st->peaks.file) in->centred = true;  // each window is centred on its summit
  in->scanCut = log(10.0 * in->width);
}

}  // namespace

Input *parseInput(Input *in, Streams *st, int argc, char **argv) {
  setDefaults(in, st);
  if (argc < 2) printUsage();
  in->command = quotedCommand(argc, argv);
  OptionParse p(in, st, kOptions, kOptionCount);
  readOptions(p, argc, argv);
  checkOptions(p);
  keepRecordFiles(p.files);
  deriveSettings(in, st);
  return in;
}
