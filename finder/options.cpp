#include "options.h"

#include <array>
#include <cerrno>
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


void printUsage() {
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

// An output named on the command line: -o (f is its stream) or an extra
// output (f null: its file is not touched before the run is complete).
enum OutputSlot {
  kReportSlot,
  kMemeSlot,
  kSitesSlot,
  kHtmlSlot,
  kSummarySlot,
  kSitesBedSlot,
  kFastaSlot,
  kScanBedSlot,
  kSlots
};
struct NamedOutput {
  const char *name;
  OutputPlace place;
  FILE *f;
  OutputSlot slot;
};

// Every stream the command line opens. An -o file is created when met but
// emptied only once the options are all read (or one is refused), so that an
// -o found to be one of the input files, or named by another output too, is
// left as it was. A stream that a later option replaces is never read or
// written: it is closed after the options. Whatever is still held here when a
// fatal error returns by throwing (tests, fuzzing) is closed on the way out,
// and the extra outputs' temporaries removed; the real program has ended.
struct CommandFiles {
  Streams *st;
  std::vector<Opened> ins;
  std::vector<struct stat> motifFiles;  // read whole when met (--known, --scan)
  std::vector<OutputPlace> indexes;     // the --genome file's .fai and .gzi, made or not yet
  std::vector<NamedOutput> outs;  // in the order met, replaced ones too
  int live[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};  // the entry of outs each slot holds now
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
    for (const NamedOutput &o : outs) {
      if (!o.f) continue;
      if (st->out == o.f) st->out = stderr;
      fclose(o.f);
    }
    if (!done)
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

// Empties every -o file met so far, as opening it for writing would have.
// False when one of them could not be emptied.
static bool settleOutputs(CommandFiles &files) {
  bool ok = true;
  for (const NamedOutput &o : files.outs) {
    if (!o.f) continue;
    struct stat st;
    int fd = fileno(o.f);
    if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) ok = false;
  }
  return ok;
}

// A refused option: the outputs are what the options before it made them.
[[noreturn]] static void refuse(CommandFiles &files, const char *message) {
  settleOutputs(files);
  errorExit("%s", message);
}

// No output stream to be had: the message goes to standard error, also in
// job mode (the job then ends as after every error).
[[noreturn]] static void outputFailure(CommandFiles &files) {
  settleOutputs(files);
  errorExitOnStderr("Can't open output file.");
}

// An output names a file it must not (an input, or a file another output
// names): every -o file that is such a file (isIt) is closed as it was, and
// none of them carries the message (the mode rules hold, with standard error
// as out when out was one of them); the other -o files are emptied as for
// every refusal.
template <class Pred>
[[noreturn]] static void refuseNaming(CommandFiles &files, const std::string &message, Pred isIt) {
  for (size_t j = files.outs.size(); j-- > 0;) {
    const NamedOutput &o = files.outs[j];
    if (!o.f || !isIt(o)) continue;
    if (files.st->out == o.f) files.st->out = stderr;
    fclose(o.f);
    files.outs.erase(files.outs.begin() + (long)j);
  }
  settleOutputs(files);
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

// An integer option value read as "%d" reads it (leading blanks, a sign,
// anything after the number ignored; glibc's rule on overflow) and accepted
// when it lies in the option's range. Anything else ends the run with the
// message.
static int intValue(CommandFiles &files, const char *text, char letter, const char *message) {
  const OptionInfo &o = optionInfo(letter);
  int v;
  if (sscanf(text, "%d", &v) != 1 || v < o.lo || v > o.hi) refuse(files, message);
  return v;
}

// The sequence files (-i, -b) and the peak file may be gzip-compressed; the
// model file is read as it is, and the genome is opened only to know it
// (HTSlib reads it later).
static FILE *openInput(CommandFiles &files, const char *name, bool sequences, const char *message) {
  Opened i;
  i.f = sequences ? openBlockStream(name, &i.st) : fopen(name, "r");
  if (!i.f && errno == ENOMEM) outOfMemory();
  if (!i.f) refuse(files, message);
  if (!sequences && fstat(fileno(i.f), &i.st) != 0) i.st = {};
  files.ins.push_back(i);
  for (const NamedOutput &o : files.outs)
    if (placeIsFile(o.place, i.st)) outputClash(files, o.name);
  return i.f;
}

// -o: created at once (the report is written to it as the run goes).
static FILE *openReport(CommandFiles &files, const char *name) {
  if (isPlantedLink(name)) {
    settleOutputs(files);
    errorExitOnStderr(plantedLinkMessage(name).c_str());
  }
  FILE *f = createOutput(name);
  if (!f) outputFailure(files);
  addOutput(files, {name, outputPlace(name), f, kReportSlot});
  return f;
}

// An extra output: its temporary is made now, so that an output that cannot
// be written is refused before any work; the file itself is not touched.
static void openExtra(CommandFiles &files, StagedOutput *x, OutputSlot slot, const char *name,
                      const char *message) {
  if (!openStaged(x, name)) refuse(files, isPlantedLink(name) ? plantedLinkMessage(name).c_str() : message);
  addOutput(files, {name, x->place, nullptr, slot});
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
  char *end;
  errno = 0;
  double v = strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !(v > 0 && v <= 1))
    refuse(files, "Wrong p-value: --scan-p takes a number above 0 and at most 1.");
  return v;
}

// After the options: the streams of the record stay open, the others close.
static void keepRecordFiles(CommandFiles &files) {
  const Streams *st = files.st;
  for (const Opened &i : files.ins)
    if (i.f != st->in.seqFile && i.f != st->in.bgSeqFile && i.f != st->in.bgFreqFile &&
        i.f != st->in.controlFile && i.f != st->peaks.file)
      fclose(i.f);
  for (const NamedOutput &o : files.outs)
    if (o.f && o.f != st->out) fclose(o.f);
  files.ins.clear();
  files.outs.clear();
  files.done = true;
}

// --seed, --threads, --shuffle-order and --size take the whole value as a decimal
// number in the option's range: unlike the "%d" options there is no earlier
// rule to keep, and a seed of "12ab" is more likely a slip than a 12.
static int wholeValue(CommandFiles &files, const char *text, const char *name, const char *message) {
  char *end;
  errno = 0;
  long v = strtol(text, &end, 10);
  const OptionInfo &o = optionInfo(0, name);
  if (end == text || *end != '\0' || errno != 0 || v < o.lo || v > o.hi) refuse(files, message);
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
  kOptVersion,
  kOptThreads,
  kOptSummary,
  kOptControl,
  kOptDistinct,
  kOptHoldout,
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
};
static const struct option kLongOptions[] = {
    {"meme", required_argument, nullptr, kOptMeme},
    {"sites", required_argument, nullptr, kOptSites},
    {"html", required_argument, nullptr, kOptHtml},
    {"logos", required_argument, nullptr, kOptLogos},
    {"seed", required_argument, nullptr, kOptSeed},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {"threads", required_argument, nullptr, kOptThreads},
    {"summary", required_argument, nullptr, kOptSummary},
    {"control", required_argument, nullptr, kOptControl},
    {"distinct", no_argument, nullptr, kOptDistinct},
    {"holdout", no_argument, nullptr, kOptHoldout},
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
    {nullptr, 0, nullptr, 0},
};

// The options that shape a --peaks input, or need its genome coordinates,
// mean nothing without it.
static void checkPeakOptions(CommandFiles &files, const Streams *st, const bool *given) {
  const PeakInput &p = st->peaks;
  if (p.file && st->in.seqFile) refuse(files, "Give --peaks or -i, not both.");
  if (p.file && !p.genome) refuse(files, "--peaks needs --genome, the genome FASTA of its peaks.");
  if (p.file) return;
  static const char *const kNames[] = {"genome", "rank-by", "size", "write-fasta", "sites-bed"};
  for (int k = 0; k < 5; k++)
    if (given[k]) refuse(files, (std::string("--") + kNames[k] + " is used with --peaks only.").c_str());
}

Input *parseInput(Input *in, Streams *st, int argc, char **argv) {
  memset(in, 0, sizeof *in);
  for (StagedOutput *x : extraFiles(st->extras)) discardStaged(x);
  *st = Streams{};
  in->width = optionDefault('w');
  in->topSeq = optionDefault('t');
  in->confirmSeq = optionDefault('c');
  in->mtfCand = optionDefault('s');
  in->reportNum = optionDefault('r');
  in->refineIter = optionDefault('n');
  in->quiet = optionDefault('g');
  in->local = optionDefault('l');
  in->shuffleOrder = optionInfo(0, "shuffle-order").def;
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
  while ((c = getopt_long(argc, argv, "+:i:w:t:f:b:s:r:n:o:g:c:e:l:y:", kLongOptions, nullptr)) !=
         -1) {
    switch (c) {
      case 'i':
        st->in.seqFile = openInput(files, optarg, true, "Can't open input sequence file.");
        in->seqFileName = optarg;
        break;
      case 'w':
        in->width = intValue(files, optarg, 'w', "Wrong motif width input.");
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
        if (sscanf(optarg, "%lf", &v) != 1 || !(v >= o.lo && v <= o.hi))
          refuse(files, "Wrong expected bases/site.");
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
        st->out = openReport(files, optarg);
        break;
      case 'g':
        in->quiet = intValue(files, optarg, 'g', "Wrong background run.");
        break;
      case 'l':
        in->local = intValue(files, optarg, 'l', "Wrong input: local -l.");
        break;
      case 'y':
        // The field holds 3 characters and the terminator: a longer value is
        // refused rather than cut.
        intValue(files, optarg, 'y', "Wrong input: jobID -y.");
        if (strlen(optarg) > 3) refuse(files, "Wrong input: jobID -y.");
        strcpy(in->jobID, optarg);
        break;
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
        if (!makeLogoDir(optarg)) refuse(files, "Can't open logo directory.");
        st->extras.logoDir = optarg;
        break;
      case kOptSeed:
        // Replaces the clock's seed; nothing has been drawn yet.
        idum = wholeValue(files, optarg, "seed",
                          "Wrong random seed: --seed takes a whole number from 1 to 2147483646.");
        in->seedGiven = 1;
        break;
      case kOptHelp:
        settleOutputs(files);  // the options before it made them
        printHelp();
      case kOptVersion:
        settleOutputs(files);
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
      case kOptHoldout:
        in->holdout = 1;
        break;
      case kOptMaskLowercase:
        in->maskLowercase = 1;
        break;
      case kOptShuffleOrder:
        in->shuffleOrder = wholeValue(files, optarg, "shuffle-order",
                                      "Wrong shuffle order: --shuffle-order takes a whole number from 1 to 6.");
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
      default:  // an unknown option or a missing value
        refuse(files, optionMistake("Tolvex", c, kLongOptions, argv).c_str());
    }
  }
  if (optind < argc) refuse(files, leftoverArgument(argv[optind]).c_str());
  if (st->extras.scanBed.f && !in->scanMode) refuse(files, "Option --scan-bed needs --scan.");
  // A scan writes none of the search's files: one asked for would be put in
  // place empty.
  if (in->scanMode && (st->extras.meme.f || st->extras.sites.f || st->extras.html.f || st->extras.summary.f ||
                       st->extras.sitesBed.f || st->extras.logoDir))
    refuse(files, "Options --meme, --sites, --sites-bed, --html, --summary and --logos are not used with --scan.");
  checkLogoFiles(files, in);
  if (!settleOutputs(files)) outputFailure(files);
  checkPeakOptions(files, st, peakOption);
  if (!st->in.seqFile && !st->peaks.file) errorExit("No input sequence file specified.");
  keepRecordFiles(files);
  in->seed = idum;
  in->keepLetters = wantsStats(st->extras, in);
  in->scanCut = log(10.0 * in->width);
  return in;
}
