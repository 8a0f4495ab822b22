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

const char *const kOpenInputMessage = "Could not open input file!";
const char *const kOpenOutputMessage = "Could not open output file!";
const char *const kOpenMemeBgMessage = "Could not open MEME background file!";
const char *const kOpenRegionsMessage = "Could not open region file!";
const char *const kThreadsMessage = "Wrong number of threads: --threads takes a whole number from 1 to 1024.";

static std::string clashMessage(const char *outName) {
  return std::string("Output file ") + outName + " is the input file!";
}

static std::string twiceMessage(const char *outName) {
  return std::string("Output file ") + outName + " is named twice!";
}

// An output met so far (-o or --meme-bg, replaced ones too).
struct Named {
  const char *name;
  OutputPlace place;
};

// Long options only; their codes lie above every option letter.
enum { kOptMemeBg = 0x200, kOptHelp, kOptVersion, kOptRegions, kOptFasta, kOptThreads, kOptFourLetter, kOptSeed };
static const struct option kLongOptions[] = {
    {"meme-bg", required_argument, nullptr, kOptMemeBg},
    {"fasta", no_argument, nullptr, kOptFasta},
    {"threads", required_argument, nullptr, kOptThreads},
    {"four-letter", no_argument, nullptr, kOptFourLetter},
    {"seed", required_argument, nullptr, kOptSeed},
    {"help", no_argument, nullptr, kOptHelp},
    {"help-all", no_argument, nullptr, kOptHelp},  // Vardel's --help lists every option already
    {"version", no_argument, nullptr, kOptVersion},
    {"regions", required_argument, nullptr, kOptRegions},
    {nullptr, 0, nullptr, 0},
};

// A whole number from 1 to 1024 (wholeNumber's rule); 0 when it is not.
static int threadsValue(const char *text) {
  long v;
  return wholeNumber(text, 1, 1024, &v) ? (int)v : 0;
}

// A file that cannot be opened: the message, then its name and the reason.
static std::string openMessage(const char *message, const char *name, int err) {
  return std::string(message) + "\n" + openFailure(name, err);
}

VardelArgs parseArgs(int argc, char **argv) {
  VardelArgs a;
  if (argc < 2) {
    a.usage = true;
    return a;
  }
  argv[0] = const_cast<char *>("Vardel");  // getopt's diagnostics name the program
  optind = 0;  // glibc: start over, also when called a second time
  opterr = 0;  // a mistake is refused with a line of our own
  std::vector<Named> named;  // in the order met
  bool clash = false;
  // An output just met: refused when it is an input or the other output's file.
  auto check = [&](const Named &o, const OutputPlace *other) {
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
  };
  int c;
  while (a.failure.empty() && !a.help && !a.version &&
         (c = getopt_long(argc, argv, "+:hi:o:", kLongOptions, nullptr)) != -1) {
    if (c == '?' || c == ':') {
      a.failure = optionMistake("Vardel", c, kLongOptions, argv);
      std::string more = c == '?' ? ambiguousOptions(kLongOptions, argv) : "";
      if (!more.empty()) a.failure += "\n" + more;
    } else if (c == kOptHelp || c == 'h') {
      a.help = true;
    } else if (c == kOptVersion) {
      a.version = true;
    } else if (c == kOptFasta) {
      a.fasta = true;
    } else if (c == kOptFourLetter) {
      a.fourLetter = true;
    } else if (c == kOptSeed) {
      a.seed = seedValue(optarg);
      if (a.seed == 0) a.failure = kSeedMessage;
    } else if (c == kOptThreads) {
      a.threads = threadsValue(optarg);
      if (a.threads == 0) a.failure = kThreadsMessage;
    } else if (c == 'i' || c == kOptRegions) {
      // The region file is opened now too, so that an output naming it is
      // refused before it is emptied.
      int fd = openInputFile(optarg);
      if (fd < 0) {
        a.failure = openMessage(c == 'i' ? kOpenInputMessage : kOpenRegionsMessage, optarg, errno);
        break;
      }
      a.ins.push_back(fd);
      if (c == 'i') {
        a.in = fd;
        a.inName = optarg;
      } else {
        a.regions = optarg;
      }
      struct stat st;
      if (fstat(fd, &st) != 0) continue;
      for (size_t k = 0; k < named.size() && !clash; k++)
        if (placeIsFile(named[k].place, st)) {
          clash = true;
          a.failure = clashMessage(named[k].name);
        }
    } else if (c == 'o') {
      if (!openStaged(&a.model, optarg)) {
        if (errno == ENOMEM) outOfMemory();
        a.failure = isPlantedLink(optarg) ? plantedLinkMessage(optarg) : openMessage(kOpenOutputMessage, optarg, errno);
        break;
      }
      named.push_back({optarg, a.model.place});
      check(named.back(), a.memeBg.f ? &a.memeBg.place : nullptr);
    } else if (c == kOptMemeBg) {
      if (!openStaged(&a.memeBg, optarg)) {
        if (errno == ENOMEM) outOfMemory();
        a.failure = isPlantedLink(optarg) ? plantedLinkMessage(optarg) : openMessage(kOpenMemeBgMessage, optarg, errno);
        break;
      }
      named.push_back({optarg, a.memeBg.place});
      check(named.back(), a.model.f ? &a.model.place : nullptr);
    }
  }
  if (a.failure.empty() && !a.help && !a.version && optind < argc)
    a.failure = leftoverArgument(argv[optind]);
  // With --regions the -i genome's index files are read (or made) too: no
  // output may be one of them.
  if (a.failure.empty() && !clash && a.regions && a.inName)
    for (const char *ext : {".fai", ".gzi"}) {
      OutputPlace index = outputPlace((std::string(a.inName) + ext).c_str());
      for (size_t k = 0; k < named.size() && !clash; k++)
        if (samePlace(named[k].place, index)) {
          clash = true;
          a.failure = clashMessage(named[k].name);
        }
    }
  return a;  // every file stays as it was until the run is complete
}
