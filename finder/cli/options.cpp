#include "options.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "blocksource.h"
#include "cmdline.h"
#include "encoding.h"
#include "fatal.h"
#include "optiontable.h"
#include "output.h"
#include "outputplace.h"
#include "errors.h"
#include "help.h"
#include "motiffile.h"
#include "stagedoutput.h"
#include "widths.h"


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

// An input stream and the file it reads (a gzip stream has no descriptor of
// its own to ask).
struct Opened {
  FILE *f;
  struct stat st;
};

// An output named on the command line: -o or an extra output. Its file is
// not touched before the run is complete (each is written to a temporary).
enum OutputSlot {
  kReportSlot,
  kMemeSlot,
  kSitesSlot,
  kHtmlSlot,
  kSummarySlot,
  kSitesBedSlot,
  kFastaSlot,
  kScanBedSlot,
  kEnrichTsvSlot,
  kScanSummarySlot,
  kSlots
};
struct NamedOutput {
  const char *name;
  OutputPlace place;
  OutputSlot slot;
};

// Every stream the command line opens. The -o file and the extra outputs are
// written to temporaries, put in place only once the run is complete: a
// refused run, or one that fails later, leaves every file as it was and
// creates none. An input stream that a later option replaces is never read:
// it is closed after the options. Whatever is still held here when a fatal
// error returns by throwing (tests, fuzzing) is closed on the way out, and
// the temporaries removed; the real program has ended.
struct CommandFiles {
  Streams *st;
  std::vector<Opened> ins;
  std::vector<struct stat> motifFiles;  // read whole when met (--known, --scan)
  std::vector<OutputPlace> indexes;     // the --genome file's .fai and .gzi, made or not yet
  std::vector<NamedOutput> outs;  // in the order met, replaced ones too
  int live[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // the entry of outs each slot holds now
  StagedOutput nextReport;  // a later -o while it is checked; the earlier one is out until then
  bool done = false;
  explicit CommandFiles(Streams *s) : st(s) {}
  CommandFiles(const CommandFiles &) = delete;
  CommandFiles &operator=(const CommandFiles &) = delete;
  // What it closes is no longer the record's: an error met on the way out
  // (std::bad_alloc, caught in main) finds standard error as the report
  // stream, not a closed one.
  ~CommandFiles() {
    for (const Opened &i : ins) {
      for (FILE **kept : {&st->in.seqFile, &st->in.bgSeqFile, &st->in.bgFreqFile, &st->in.controlFile,
                          &st->peaks.file})
        if (*kept == i.f) *kept = nullptr;
      fclose(i.f);
    }
    discardStaged(&nextReport);
    if (done) return;
    if (st->report.f && st->out == st->report.f) st->out = stderr;
    discardStaged(&st->report);
    for (StagedOutput *x : extraFiles(st->extras)) discardStaged(x);
  }
};

// Whether an output is the same regular file as an input.
static bool isAnInput(const CommandFiles &files, const OutputPlace &p) {
  for (const Opened &i : files.ins)
    if (placeIsFile(p, i.st)) return true;
  for (const struct stat &m : files.motifFiles)
    if (placeIsFile(p, m)) return true;
  for (const OutputPlace &x : files.indexes)
    if (samePlace(p, x)) return true;
  return false;
}

// A refused option. The message, then the line that says what to do (when
// there is one), where errorExit writes: a job's report takes both.
[[noreturn]] static void refuse(CommandFiles &, const char *message, const std::string &detail = "") {
  if (detail.empty()) errorExit("%s", message);
  errorExit("%s\n%s", message, detail.c_str());
}

// No output stream to be had: the message and the reason go to standard
// error, also in job mode (the job then ends as after every error).
[[noreturn]] static void outputFailure(const char *name, int err) {
  errorExitOnStderr(("Can't open output file.\n" + openFailure(name, err)).c_str());
}

// An output names a file it must not (an input, or a file another output
// names): the -o file, when it is such a file (isIt), does not carry the
// message (the mode rules hold, with standard error as out); nothing is
// written to any file it names.
template <class Pred>
[[noreturn]] static void refuseNaming(CommandFiles &files, const std::string &message, Pred isIt) {
  Streams *st = files.st;
  if (st->report.f && files.live[kReportSlot] >= 0 && isIt(files.outs[(size_t)files.live[kReportSlot]])) {
    if (st->out == st->report.f) st->out = stderr;
    discardStaged(&st->report);
  }
  errorExit("%s", message.c_str());
}

// An output that is one of the input files (the first found), with every
// other output naming an input file (-o X -o X -i X).
[[noreturn]] static void outputClash(CommandFiles &files, const char *name) {
  refuseNaming(files, std::string("Output file ") + name + " is an input file.",
               [&](const NamedOutput &o) { return isAnInput(files, o.place); });
}

// Two outputs that would write one file: the later would overwrite the
// earlier, or the two mix.
[[noreturn]] static void namedTwice(CommandFiles &files, const std::string &name, const OutputPlace &p) {
  refuseNaming(files, "Output file " + name + " is named twice.",
               [&](const NamedOutput &o) { return samePlace(o.place, p); });
}

// An output now held by a slot is met: refused when an output of another
// slot lands in the same file.
static void checkNamedOnce(CommandFiles &files, const NamedOutput &o) {
  for (int t = 0; t < kSlots; t++)
    if (t != o.slot && files.live[t] >= 0 && samePlace(files.outs[(size_t)files.live[t]].place, o.place))
      namedTwice(files, o.name, o.place);
}

// Notes an output met and checks it against the inputs and the other outputs.
static void addOutput(CommandFiles &files, const NamedOutput &o) {
  files.outs.push_back(o);
  if (isAnInput(files, o.place)) outputClash(files, o.name);
  checkNamedOnce(files, o);
  files.live[o.slot] = (int)files.outs.size() - 1;
}

// After the options: the --logos files of the motifs asked for must not be an
// input or the file of another output either.
static void checkLogoFiles(CommandFiles &files, const Input *in) {
  const char *dir = files.st->extras.logoDir;
  if (!dir) return;
  for (int rank = 1; rank <= in->reportNum; rank++)
    for (bool reverse : {false, true}) {
      std::string name = logoFileName(dir, rank, reverse);
      OutputPlace p = outputPlace(name.c_str());
      if (isAnInput(files, p)) refuse(files, ("Output file " + name + " is an input file.").c_str());
      for (int t = 0; t < kSlots; t++)
        if (files.live[t] >= 0 && samePlace(files.outs[(size_t)files.live[t]].place, p))
          namedTwice(files, name, p);
    }
}

// The line after a refused value: the option, what it takes (from the
// option table) and what it got.
static std::string valueDetail(const OptionInfo &o, const char *text) {
  std::string name = o.letter ? std::string("-") + o.letter : std::string("--") + o.name;
  std::string takes;
  if (o.lo == 0 && o.hi == 1)
    takes = "0 or 1";
  else if (o.hi == INT_MAX)
    takes = "a whole number from " + std::to_string(o.lo) + " up";
  else
    takes = std::string(o.letter == 'e' ? "a number" : "a whole number") + " from " + std::to_string(o.lo) +
            " to " + std::to_string(o.hi);
  return name + " takes " + takes + "; got " + shellQuoted(text) + ".";
}

// A whole-number option value: the whole argument, in the option's range
// (wholeNumber). Anything else ends the run with the option's message.
static int intValue(CommandFiles &files, const char *text, char letter, const char *message) {
  const OptionInfo &o = optionInfo(letter);
  long v;
  if (!wholeNumber(text, o.lo, o.hi, &v)) refuse(files, message, valueDetail(o, text));
  return (int)v;
}

// The sequence files (-i, -b) and the peak file may be gzip-compressed; the
// model file is read as it is, and the genome is opened only to know it
// (HTSlib reads it later).
static FILE *openInput(CommandFiles &files, const char *name, bool sequences, const char *message) {
  Opened i;
  i.f = sequences ? openBlockStream(name, &i.st) : fopen(name, "r");
  if (!i.f && errno == ENOMEM) outOfMemory();
  if (!i.f) refuse(files, message, openFailure(name, errno));
  if (!sequences && fstat(fileno(i.f), &i.st) != 0) i.st = {};
  files.ins.push_back(i);
  for (const NamedOutput &o : files.outs)
    if (placeIsFile(o.place, i.st)) outputClash(files, o.name);
  return i.f;
}

// -o: its temporary is made at once (the report is written to it as the run
// goes; the file itself is replaced only once the report is whole). "-" is
// standard output, and the progress lines then go to standard error.
// Until the new one is accepted the earlier -o stays the report stream, so
// that in job mode a refusal of the new one goes into the earlier report.
static FILE *openReport(CommandFiles &files, Input *in, const char *name) {
  Streams *st = files.st;
  in->reportOnStdout = strcmp(name, "-") == 0;
  if (in->reportOnStdout) {
    st->out = stdout;
    discardStaged(&st->report);
    files.live[kReportSlot] = -1;
    return stdout;
  }
  if (!openStaged(&files.nextReport, name)) {
    if (errno == ENOMEM) outOfMemory();
    if (isPlantedLink(name)) errorExitOnStderr(plantedLinkMessage(name).c_str());
    outputFailure(name, errno);
  }
  addOutput(files, {name, files.nextReport.place, kReportSlot});
  if (st->out == st->report.f) st->out = stderr;
  discardStaged(&st->report);
  st->report = files.nextReport;
  files.nextReport = StagedOutput{};
  return st->report.f;
}

// An extra output: its temporary is made now, so that an output that cannot
// be written is refused before any work; the file itself is not touched.
static void openExtra(CommandFiles &files, StagedOutput *x, OutputSlot slot, const char *name,
                      const char *message) {
  if (!openStaged(x, name)) {
    if (errno == ENOMEM) outOfMemory();
    if (isPlantedLink(name)) refuse(files, plantedLinkMessage(name).c_str());
    refuse(files, message, openFailure(name, errno));
  }
  addOutput(files, {name, x->place, slot});
}

// --known and --scan: the motif file is read whole at once, so that a
// malformed one is refused before any work. A later output must not be it.
static void readMotifs(CommandFiles &files, const char *name, std::vector<MotifMatrix> *into) {
  struct stat st = {};
  if (strcmp(name, "-") == 0 ? fstat(0, &st) != 0 : stat(name, &st) != 0) st = {};
  std::vector<MotifMatrix> got;
  std::string error;
  if (!readMotifFile(name, &got, &error)) refuse(files, error.c_str());
  files.motifFiles.push_back(st);
  for (const NamedOutput &o : files.outs)
    if (placeIsFile(o.place, st)) outputClash(files, o.name);
  into->insert(into->end(), got.begin(), got.end());
}

// --scan-p: a decimal number above 0 and at most 1.
static double scanPValue(CommandFiles &files, const char *text) {
  double v;
  if (!decimalNumber(text, &v) || !(v > 0 && v <= 1))
    refuse(files, "Wrong p-value: --scan-p takes a number above 0 and at most 1.");
  return v;
}

// --evalue: a decimal number above 0 (E-values above 1 are allowed: an
// expected count), finite.
static double evalueValue(CommandFiles &files, const char *text) {
  char *end;
  errno = 0;
  double v = strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !(v > 0 && v < INFINITY))
    refuse(files, "Wrong E-value: --evalue takes a number above 0, such as 0.05 or 1e-10.");
  return v;
}

// After the options: the streams of the record stay open, the others close.
static void keepRecordFiles(CommandFiles &files) {
  const Streams *st = files.st;
  for (const Opened &i : files.ins)
    if (i.f != st->in.seqFile && i.f != st->in.bgSeqFile && i.f != st->in.bgFreqFile &&
        i.f != st->in.controlFile && i.f != st->peaks.file)
      fclose(i.f);
  files.ins.clear();
  files.outs.clear();
  files.done = true;
}

// --seed, --threads, --shuffle-order, --null-runs, --erase-rounds and --size: the same rule as the
// letters' numbers (wholeNumber); their messages name the range already.
static int wholeValue(CommandFiles &files, const char *text, const char *name, const char *message) {
  long v;
  const OptionInfo &o = optionInfo(0, name);
  if (!wholeNumber(text, o.lo, o.hi, &v)) refuse(files, message);
  return (int)v;
}

// Long options only; their codes lie above every option letter.
enum {
  kOptMeme = 0x100,
  kOptSites,
  kOptHtml,
  kOptLogos,
  kOptSeed,
  kOptHelp,
  kOptHelpAll,
  kOptVersion,
  kOptThreads,
  kOptSummary,
  kOptControl,
  kOptDistinct,
  kOptInSample,
  kOptNullRuns,
  kOptEraseRounds,
  kOptMaskLowercase,
  kOptShuffleOrder,
  kOptPeaks,
  kOptGenome,
  kOptRankBy,
  kOptSize,
  kOptWriteFasta,
  kOptSitesBed,
  kOptKnown,
  kOptScan,
  kOptScanP,
  kOptScanBed,
  kOptNoDust,
  kOptNoWordSeeds,
  kOptEvalue,
  kOptAllCandidates,
  kOptCompare,
  kOptEnrich,
  kOptEnrichTsv,
  kOptCentred,
  kOptScanSummary,
};
static const struct option kLongOptions[] = {
    {"meme", required_argument, nullptr, kOptMeme},
    {"sites", required_argument, nullptr, kOptSites},
    {"html", required_argument, nullptr, kOptHtml},
    {"logos", required_argument, nullptr, kOptLogos},
    {"seed", required_argument, nullptr, kOptSeed},
    {"help", no_argument, nullptr, kOptHelp},
    {"help-all", no_argument, nullptr, kOptHelpAll},
    {"version", no_argument, nullptr, kOptVersion},
    {"threads", required_argument, nullptr, kOptThreads},
    {"summary", required_argument, nullptr, kOptSummary},
    {"control", required_argument, nullptr, kOptControl},
    {"distinct", no_argument, nullptr, kOptDistinct},
    {"in-sample", no_argument, nullptr, kOptInSample},
    {"null-runs", required_argument, nullptr, kOptNullRuns},
    {"erase-rounds", required_argument, nullptr, kOptEraseRounds},
    {"mask-lowercase", no_argument, nullptr, kOptMaskLowercase},
    {"shuffle-order", required_argument, nullptr, kOptShuffleOrder},
    {"peaks", required_argument, nullptr, kOptPeaks},
    {"genome", required_argument, nullptr, kOptGenome},
    {"rank-by", required_argument, nullptr, kOptRankBy},
    {"size", required_argument, nullptr, kOptSize},
    {"write-fasta", required_argument, nullptr, kOptWriteFasta},
    {"sites-bed", required_argument, nullptr, kOptSitesBed},
    {"known", required_argument, nullptr, kOptKnown},
    {"scan", required_argument, nullptr, kOptScan},
    {"scan-p", required_argument, nullptr, kOptScanP},
    {"scan-bed", required_argument, nullptr, kOptScanBed},
    {"no-dust", no_argument, nullptr, kOptNoDust},
    {"no-word-seeds", no_argument, nullptr, kOptNoWordSeeds},
    {"evalue", required_argument, nullptr, kOptEvalue},
    {"all-candidates", no_argument, nullptr, kOptAllCandidates},
    {"compare", required_argument, nullptr, kOptCompare},
    {"enrich", required_argument, nullptr, kOptEnrich},
    {"enrich-tsv", required_argument, nullptr, kOptEnrichTsv},
    {"centred", no_argument, nullptr, kOptCentred},
    {"centered", no_argument, nullptr, kOptCentred},
    {"scan-summary", required_argument, nullptr, kOptScanSummary},
    {nullptr, 0, nullptr, 0},
};

// The known-motif enrichment and the centrality: what each option needs.
static void checkEnrichOptions(CommandFiles &files, const Input *in, const Streams *st) {
  if (st->extras.enrichTsv.f && st->enrich.empty()) refuse(files, "Option --enrich-tsv needs --enrich.");
  if (in->scanMode && !st->enrich.empty())
    refuse(files, "Option --enrich is not used with --scan: --scan-summary tells the scanned motifs' enrichment.");
  if (st->extras.scanSummary.f && !in->scanMode) refuse(files, "Option --scan-summary needs --scan.");
  if (in->centred && st->peaks.file)
    refuse(files, "Option --centred is for -i input: --peaks windows are centred on their summits already.");
  if (in->centred && in->scanMode) refuse(files, "Option --centred is not used with --scan.");
  if (st->extras.scanSummary.f && in->seqFileName && strcmp(in->seqFileName, "-") == 0)
    refuse(files, "--scan-summary reads the input twice: give -i a file, not standard input.");
}

// The options that shape a --peaks input, or need its genome coordinates,
// mean nothing without it.
static void checkPeakOptions(CommandFiles &files, const Streams *st, const bool *given) {
  const PeakInput &p = st->peaks;
  if (p.file && st->in.seqFile) refuse(files, "Give --peaks or -i, not both.");
  if (p.file && !p.genome) refuse(files, "--peaks needs --genome, the genome FASTA of its peaks.");
  if (p.file) return;
  // (--sites-bed also takes sequences whose names place them on the genome.)
  static const char *const kNames[] = {"genome", "rank-by", "size", "write-fasta"};
  for (int k = 0; k < 4; k++)
    if (given[k]) refuse(files, (std::string("--") + kNames[k] + " is used with --peaks only.").c_str());
}

Input *parseInput(Input *in, Streams *st, int argc, char **argv) {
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
  in->quiet = optionDefault('g');
  in->local = optionDefault('l');
  in->shuffleOrder = optionInfo(0, "shuffle-order").def;
  in->nullRuns = optionInfo(0, "null-runs").def;
  in->wordSeeds = 1;
  in->argc = argc;
  in->argv = argv;
  in->scanP = kDefaultScanP;
  st->out = stderr;
  if (argc < 2) printUsage();

  argv[0] = const_cast<char *>("Tolvex");  // getopt's diagnostics name the program
  optind = 0;                             // full restart of getopt's scan
  opterr = 0;  // a mistake is refused with a line of our own
  CommandFiles files(st);
  st->peaks.size = optionInfo(0, "size").def;
  bool peakOption[5] = {};  // --genome, --rank-by, --size, --write-fasta, --sites-bed given
  int c;
  // '+': stop at the first argument that is not an option (no permutation);
  // ':': a missing value is told from an unknown option.
  while ((c = getopt_long(argc, argv, "+:hi:w:t:f:b:s:r:n:o:g:c:e:l:y:", kLongOptions, nullptr)) !=
         -1) {
    switch (c) {
      case 'i':
        st->in.seqFile = openInput(files, optarg, true, "Can't open input sequence file.");
        in->seqFileName = optarg;
        break;
      case 'w':
        if (!parseWidths(optarg, &in->widths)) refuse(files, kWidthMessage, widthDetail(optarg));
        in->widthGiven = 1;
        break;
      case 't':
        in->topSeq = intValue(files, optarg, 't', "Wrong top sequences.");
        break;
      case 'c':
        in->confirmSeq = intValue(files, optarg, 'c', "Wrong confirm sequences.");
        break;
      case 'e': {
        double v;
        // Written as a negated range test so that not-a-number is refused.
        const OptionInfo &o = optionInfo('e');
        if (!decimalNumber(optarg, &v) || !(v >= o.lo && v <= o.hi))
          refuse(files, "Wrong expected bases/site.", valueDetail(o, optarg));
        in->expBases = v;
        break;
      }
      case 'f':
        st->in.bgFreqFile = openInput(files, optarg, false, "Can't open background frequency file.");
        in->bgFreqFileName = optarg;
        break;
      case 'b':
        st->in.bgSeqFile = openInput(files, optarg, true, "Can't open background sequence file.");
        in->bgSeqFileName = optarg;
        break;
      case 's':
        in->mtfCand = intValue(files, optarg, 's', "Wrong top motif candidates.");
        break;
      case 'r':
        in->reportNum = intValue(files, optarg, 'r', "Wrong top final motifs to report.");
        break;
      case 'n':
        in->refineIter = intValue(files, optarg, 'n', "Wrong top motif candidates.");
        break;
      case 'o':
        st->out = openReport(files, in, optarg);
        break;
      case 'g':
        in->quiet = intValue(files, optarg, 'g', "Wrong background run.");
        break;
      case 'l':
        in->local = intValue(files, optarg, 'l', "Wrong input: local -l.");
        break;
      case 'y':
      {
        // A text, not a number: its leading number (read as "%d" reads it) is
        // checked and the whole value stored. The field holds 3 characters
        // and the terminator: a longer value is refused rather than cut.
        int v;
        const OptionInfo &o = optionInfo('y');
        if (sscanf(optarg, "%d", &v) != 1 || v < o.lo || v > o.hi || strlen(optarg) > 3)
          refuse(files, "Wrong input: jobID -y.",
                 "-y takes a job number from 0 to 49 of at most 3 characters; got " + shellQuoted(optarg) + ".");
        strcpy(in->jobID, optarg);
        break;
      }
      case kOptMeme:
        openExtra(files, &st->extras.meme, kMemeSlot, optarg, "Can't open MEME motif file.");
        break;
      case kOptSites:
        openExtra(files, &st->extras.sites, kSitesSlot, optarg, "Can't open site table file.");
        break;
      case kOptHtml:
        openExtra(files, &st->extras.html, kHtmlSlot, optarg, "Can't open HTML report file.");
        break;
      case kOptLogos:
        if (!makeLogoDir(optarg)) refuse(files, "Can't open logo directory.", openFailure(optarg, errno));
        st->extras.logoDir = optarg;
        break;
      case kOptSeed:
        // Replaces the clock's seed; nothing has been drawn yet.
        idum = wholeValue(files, optarg, "seed", kSeedMessage);
        in->seedGiven = 1;
        break;
      case 'h':
      case kOptHelp:  // every output stays as it was
        printHelp();
      case kOptHelpAll:
        printHelpAll();
      case kOptVersion:
        printVersion();
      case kOptThreads:
        in->threads = wholeValue(files, optarg, "threads",
                                 "Wrong number of threads: --threads takes a whole number from 1 to 1024.");
        break;
      case kOptSummary:
        openExtra(files, &st->extras.summary, kSummarySlot, optarg, "Can't open summary file.");
        break;
      case kOptControl:
        st->in.controlFile = openInput(files, optarg, true, "Can't open control sequence file.");
        in->controlFileName = optarg;
        break;
      case kOptDistinct:
        in->distinct = 1;
        break;
      case kOptInSample:
        in->inSample = 1;
        break;
      case kOptEraseRounds:
        in->eraseRounds = wholeValue(files, optarg, "erase-rounds",
                                     "Wrong number of rounds: --erase-rounds takes a whole number from 0 to 10.");
        break;
      case kOptNullRuns:
        in->nullRuns = wholeValue(files, optarg, "null-runs",
                                  "Wrong number of null runs: --null-runs takes a whole number from 1 to 1000.");
        break;
      case kOptMaskLowercase:
        in->maskLowercase = 1;
        break;
      case kOptShuffleOrder:
        in->shuffleOrder = wholeValue(files, optarg, "shuffle-order",
                                      "Wrong shuffle order: --shuffle-order takes a whole number from 1 to 6.");
        in->shuffleGiven = 1;
        break;
      case kOptPeaks:
        st->peaks.file = openInput(files, optarg, true, "Can't open peak file.");
        st->peaks.name = optarg;
        break;
      case kOptGenome:
        openInput(files, optarg, false, "Can't open genome file.");
        // Its index files are read (or made) by the run: no output may be one.
        for (const char *ext : {".fai", ".gzi"}) {
          files.indexes.push_back(outputPlace((std::string(optarg) + ext).c_str()));
          for (const NamedOutput &o : files.outs)
            if (samePlace(o.place, files.indexes.back())) outputClash(files, o.name);
        }
        st->peaks.genome = optarg;
        peakOption[0] = true;
        break;
      case kOptRankBy:
        st->peaks.rankBy = rankByName(optarg);
        if (st->peaks.rankBy == kRankDefault)
          refuse(files, "Wrong ranking: --rank-by takes signal, pvalue, qvalue, score or order.");
        peakOption[1] = true;
        break;
      case kOptSize:
        st->peaks.size = wholeValue(files, optarg, "size",
                                    "Wrong window size: --size takes a whole number from 0 to 10000000.");
        peakOption[2] = true;
        break;
      case kOptWriteFasta:
        openExtra(files, &st->extras.fasta, kFastaSlot, optarg, "Can't open FASTA output file.");
        peakOption[3] = true;
        break;
      case kOptSitesBed:
        openExtra(files, &st->extras.sitesBed, kSitesBedSlot, optarg, "Can't open site BED file.");
        peakOption[4] = true;
        break;
      case kOptKnown:
        readMotifs(files, optarg, &st->known);
        break;
      case kOptScan:
        st->scanMotifs.clear();  // a later --scan replaces the earlier
        readMotifs(files, optarg, &st->scanMotifs);
        in->scanMode = 1;
        break;
      case kOptScanP:
        in->scanP = scanPValue(files, optarg);
        break;
      case kOptScanBed:
        openExtra(files, &st->extras.scanBed, kScanBedSlot, optarg, "Can't open BED file.");
        break;
      case kOptNoWordSeeds:
        in->wordSeeds = 0;
        break;
      case kOptNoDust:
        in->noDust = 1;
        break;
      case kOptEvalue:
        in->evalue = evalueValue(files, optarg);
        break;
      case kOptAllCandidates:
        in->allCandidates = 1;
        break;
      case kOptCompare:
        st->compareSets.emplace_back();
        readMotifs(files, optarg, &st->compareSets.back());
        st->compareNames.push_back(optarg);
        in->compareMode = 1;
        break;
      case kOptEnrich:
        readMotifs(files, optarg, &st->enrich);
        break;
      case kOptEnrichTsv:
        openExtra(files, &st->extras.enrichTsv, kEnrichTsvSlot, optarg, "Can't open enrichment table file.");
        break;
      case kOptCentred:
        in->centred = 1;
        break;
      case kOptScanSummary:
        openExtra(files, &st->extras.scanSummary, kScanSummarySlot, optarg, "Can't open scan summary file.");
        break;
      default:  // an unknown option or a missing value
        refuse(files, optionMistake("Tolvex", c, kLongOptions, argv).c_str(),
               c == '?' ? ambiguousOptions(kLongOptions, argv) : "");
    }
  }
  if (optind < argc) refuse(files, leftoverArgument(argv[optind]).c_str());
  if (st->extras.scanBed.f && !in->scanMode) refuse(files, "Option --scan-bed needs --scan.");
  checkEnrichOptions(files, in, st);
  // A scan writes none of the search's files: one asked for would be put in
  // place empty.
  if (in->scanMode && (st->extras.meme.f || st->extras.sites.f || st->extras.html.f || st->extras.summary.f ||
                       st->extras.sitesBed.f || st->extras.logoDir))
    refuse(files, "Options --meme, --sites, --sites-bed, --html, --summary and --logos are not used with --scan.");
  // The report's search: the one width, or with several the first; the
  // driver runs every width of the list.
  in->width = in->widths.front();
  if (in->compareMode && st->compareSets.size() < 2)
    refuse(files, "Option --compare needs two motif files or more.");
  if (in->compareMode && (in->scanMode || st->in.seqFile || st->peaks.file || st->extras.meme.f ||
                          st->extras.sites.f || st->extras.html.f || st->extras.summary.f ||
                          st->extras.sitesBed.f || st->extras.logoDir || !st->known.empty() ||
                          !st->enrich.empty() || st->extras.enrichTsv.f || st->extras.scanSummary.f))
    refuse(files, "Option --compare reads only motif files: -i, --peaks, --scan, --known, --enrich and the "
                  "search's outputs are not used with it.");
  checkLogoFiles(files, in);
  checkPeakOptions(files, st, peakOption);
  if (!st->in.seqFile && !st->peaks.file && !in->compareMode) errorExit("No input sequence file specified.");
  keepRecordFiles(files);
  in->seed = idum;
  // With several widths the statistics order the report's motifs.
  in->keepLetters = wantsStats(st->extras, in) || in->widths.size() > 1 || !st->enrich.empty() ||
                    (in->centred && (st->extras.html.f || st->extras.summary.f));
  if (st->peaks.file) in->centred = 1;  // each window is centred on its summit
  in->scanCut = log(10.0 * in->width);
  return in;
}
