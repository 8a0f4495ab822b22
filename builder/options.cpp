#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "blocksource.h"
#include "cmdline.h"
#include "fatal.h"
#include "output.h"
#include "outputplace.h"
#include "stagedoutput.h"
#include "threads.h"

const char *const kOpenInputMessage = "Could not open input file!";
const char *const kOpenOutputMessage = "Could not open output file!";
const char *const kOpenMemeBgMessage = "Could not open MEME background file!";
const char *const kOpenRegionsMessage = "Could not open region file!";

namespace {

std::string clashMessage(const char *outName) {
  return std::string("Output file ") + outName + " is the input file!";
}

std::string twiceMessage(const char *outName) {
  return std::string("Output file ") + outName + " is named twice!";
}

// A file that cannot be opened: the message, then its name and the reason.
std::string openMessage(const char *message, const char *name, int err) {
  return std::string(message) + "\n" + openFailure(name, err);
}

// An output met so far (-o or --meme-bg, replaced ones too).
struct Named {
  const char *name;
  OutputPlace place;
};

// The command line being read.
struct VardelParse {
  VardelArgs a;
  std::vector<Named> named;  // in the order met
  bool clash = false;
  // An output just met: refused when it is an input or the other output's file.
  void check(const Named &o, const OutputPlace *other) {
    for (size_t k = 0; k < a.ins.size() && !clash; k++) {
      struct stat st;
      if (fstat(a.ins[k], &st) == 0 && placeIsFile(o.place, st)) {
        clash = true;
        a.failure = clashMessage(o.name);
      }
    }
    if (!clash && other && samePlace(*other, o.place)) {
      clash = true;
      a.failure = twiceMessage(o.name);
    }
  }
};

struct VardelOption;
using VardelSetter = void (*)(VardelParse &, const VardelOption &, const char *value);
struct VardelOption {
  OptionDef def;
  const char *refused;  // the message of a refused value, or of a file that does not open
  VardelSetter set;
};

// A whole number in the row's range (optionWhole); 0 and the row's message
// as the failure when it is not.
long wholeOf(VardelParse &p, const VardelOption &o, const char *text) {
  long v;
  if (optionWhole(o.def, text, &v)) return v;
  p.a.failure = o.refused;
  return 0;
}

// -i and --regions: the region file is opened now too, so that an output
// naming it is refused before it is emptied.
void setInput(VardelParse &p, const VardelOption &o, const char *value) {
  VardelArgs &a = p.a;
  int fd = openInputFile(value);
  if (fd < 0) {
    a.failure = openMessage(o.refused, value, errno);
    return;
  }
  a.ins.push_back(fd);
  if (o.def.letter == 'i') {
    a.in = fd;
    a.inName = value;
  } else {
    a.regions = value;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  for (size_t k = 0; k < p.named.size() && !p.clash; k++)
    if (placeIsFile(p.named[k].place, st)) {
      p.clash = true;
      a.failure = clashMessage(p.named[k].name);
    }
}

// -o and --meme-bg: the temporary made now, checked against the inputs and
// the other output.
template <StagedOutput VardelArgs::*Mine, StagedOutput VardelArgs::*Other>
void setOutput(VardelParse &p, const VardelOption &o, const char *value) {
  StagedOutput &mine = p.a.*Mine, &other = p.a.*Other;
  if (!openStaged(&mine, value)) {
    if (errno == ENOMEM) outOfMemory();
    p.a.failure = isPlantedLink(value) ? plantedLinkMessage(value) : openMessage(o.refused, value, errno);
    return;
  }
  p.named.push_back({value, mine.place});
  p.check(p.named.back(), other.f ? &other.place : nullptr);
}

template <bool VardelArgs::*Field>
void setFlag(VardelParse &p, const VardelOption &, const char *) {
  p.a.*Field = true;
}

void setThreads(VardelParse &p, const VardelOption &o, const char *value) { p.a.threads = (int)wholeOf(p, o, value); }

void setSeed(VardelParse &p, const VardelOption &o, const char *value) { p.a.seed = (int32_t)wholeOf(p, o, value); }

// One row an option: {{letter, long name, alias, value, lo, hi, default,
// default as said, help, brief, group}, message when refused, setter}, in
// the order --help lists them.
const VardelOption kOptions[] = {
    {{'i', nullptr, nullptr, "FILE", 0, 0, 0, nullptr,
      "input sequences, restricted FASTA (one header line, then one line holding the whole sequence); plain, "
      "gzip or bgzip (required)",
      nullptr, 0},
     kOpenInputMessage, setInput},
    {{'o', nullptr, nullptr, "FILE", 0, 0, 0, "standard output, after the base-count and chi-square lines",
      "background model file", nullptr, 0},
     kOpenOutputMessage, setOutput<&VardelArgs::model, &VardelArgs::memeBg>},
    {{0, "meme-bg", nullptr, "FILE", 0, 0, 0, "not written",
      "also write the background in the MEME suite's format, orders 0 to 3, from the same counts", nullptr, 0},
     kOpenMemeBgMessage, setOutput<&VardelArgs::memeBg, &VardelArgs::model>},
    {{0, "regions", nullptr, "FILE", 0, 0, 0, "the whole -i file",
      "count only these intervals of the -i genome (BED, plain or gzip; the genome plain or bgzip FASTA, "
      "indexed: a missing or stale index is built beside it), each interval as one sequence; overlapping "
      "intervals are counted as often as given",
      nullptr, 0},
     kOpenRegionsMessage, setInput},
    {{0, "fasta", nullptr, nullptr, 0, 0, 0, "restricted FASTA",
      "the input is ordinary FASTA: a record's sequence may span any number of lines, counted as if they were "
      "one line",
      nullptr, 0},
     nullptr, setFlag<&VardelArgs::fasta>},
    {{0, "threads", nullptr, "N", 1, kMaxThreads, 0, "the CPUs it may use",
      "threads that read and count, 1 to 1024; the output is the same for every N", nullptr, 0},
     kThreadsMessage, setThreads},
    {{0, "four-letter", nullptr, nullptr, 0, 0, 0, "off",
      "the earlier builder, to reproduce models made by it: a sequence line starts with A, C, G or T (a line "
      "of N is ignored), other letters become random bases, both format errors say \"Input not in FASTA "
      "format.\", and no base-count or chi-square line is printed",
      nullptr, 0},
     nullptr, setFlag<&VardelArgs::fourLetter>},
    {{0, "seed", nullptr, "N", kSeedLo, kSeedHi, 0, "from the clock",
      "seed of the random bases of --four-letter, 1 to 2147483646; the model is then the same on every run, "
      "thread count and compression",
      nullptr, 0},
     kSeedMessage, setSeed},
    // Vardel's --help lists every option already: --help-all is the same.
    {{'h', "help", "help-all", nullptr, 0, 0, 0, nullptr, "this text (also --help-all)", nullptr, 0}, nullptr,
     setFlag<&VardelArgs::help>},
    {{0, "version", nullptr, nullptr, 0, 0, 0, nullptr, "the program name and version", nullptr, 0}, nullptr,
     setFlag<&VardelArgs::version>},
};

}  // namespace

const std::vector<const OptionDef *> &vardelDefs() {
  static const std::vector<const OptionDef *> defs = [] {
    std::vector<const OptionDef *> v;
    for (const VardelOption &o : kOptions) v.push_back(&o.def);
    return v;
  }();
  return defs;
}

VardelArgs parseArgs(int argc, char **argv) {
  static const GetoptTables tables = getoptTables(vardelDefs());
  VardelParse p;
  VardelArgs &a = p.a;
  if (argc < 2) {
    a.usage = true;
    return a;
  }
  argv[0] = const_cast<char *>("Vardel");  // getopt's diagnostics name the program
  optind = 0;  // glibc: start over, also when called a second time
  opterr = 0;  // a mistake is refused with a line of our own
  int c;
  while (a.failure.empty() && !a.help && !a.version &&
         (c = getopt_long(argc, argv, tables.shorts.c_str(), tables.longs.data(), nullptr)) != -1) {
    int k = optionIndex(vardelDefs(), c);
    if (k < 0) {
      a.failure = optionMistake("Vardel", c, tables.longs.data(), argv);
      std::string more = c == '?' ? ambiguousOptions(tables.longs.data(), argv) : "";
      if (!more.empty()) a.failure += "\n" + more;
      continue;
    }
    kOptions[k].set(p, kOptions[k], optarg);
  }
  if (a.failure.empty() && !a.help && !a.version && optind < argc)
    a.failure = leftoverArgument(argv[optind]);
  // With --regions the -i genome's index files are read (or made) too: no
  // output may be one of them.
  if (a.failure.empty() && !p.clash && a.regions && a.inName)
    for (const char *ext : {".fai", ".gzi"}) {
      OutputPlace index = outputPlace((std::string(a.inName) + ext).c_str());
      for (size_t k = 0; k < p.named.size() && !p.clash; k++)
        if (samePlace(p.named[k].place, index)) {
          p.clash = true;
          a.failure = clashMessage(p.named[k].name);
        }
    }
  return a;  // every file stays as it was until the run is complete
}
