#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "blocksource.h"
#include "cmdline.h"
#include "output.h"
#include "outputplace.h"
#include "stagedoutput.h"

const char *const kOpenInputMessage = "Could not open input file!";
const char *const kOpenOutputMessage = "Could not open output file!";
const char *const kOpenMemeBgMessage = "Could not open MEME background file!";
const char *const kOpenRegionsMessage = "Could not open region file!";
const char *const kThreadsMessage = "Wrong number of threads: --threads takes a whole number from 1 to 1024.";

static bool emptyOutput(FILE *f) {
  struct stat st;
  int fd = fileno(f);
  if (fstat(fd, &st) != 0) return false;
  return !S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0;
}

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
enum { kOptMemeBg = 0x200, kOptHelp, kOptVersion, kOptRegions, kOptFasta, kOptThreads };
static const struct option kLongOptions[] = {
    {"meme-bg", required_argument, nullptr, kOptMemeBg},
    {"fasta", no_argument, nullptr, kOptFasta},
    {"threads", required_argument, nullptr, kOptThreads},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {"regions", required_argument, nullptr, kOptRegions},
    {nullptr, 0, nullptr, 0},
};

// A whole number from 1 to 1024, nothing else around it; 0 when it is not.
static int threadsValue(const char *text) {
  char *end;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < 1 || v > 1024) return 0;
  return (int)v;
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
         (c = getopt_long(argc, argv, "+:i:o:", kLongOptions, nullptr)) != -1) {
    if (c == '?' || c == ':') {
      a.failure = optionMistake("Vardel", c, kLongOptions, argv);
    } else if (c == kOptHelp) {
      a.help = true;
    } else if (c == kOptVersion) {
      a.version = true;
    } else if (c == kOptFasta) {
      a.fasta = true;
    } else if (c == kOptThreads) {
      a.threads = threadsValue(optarg);
      if (a.threads == 0) a.failure = kThreadsMessage;
    } else if (c == 'i' || c == kOptRegions) {
      // The region file is opened now too, so that an output naming it is
      // refused before it is emptied.
      int fd = openInputFile(optarg);
      if (fd < 0) {
        a.failure = c == 'i' ? kOpenInputMessage : kOpenRegionsMessage;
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
      if (isPlantedLink(optarg)) {
        a.failure = plantedLinkMessage(optarg);
        break;
      }
      FILE *f = createOutput(optarg);
      if (!f) {
        a.failure = kOpenOutputMessage;
        break;
      }
      a.outs.push_back(f);
      a.out = f;
      a.outPlace = outputPlace(optarg);
      named.push_back({optarg, a.outPlace});
      check(named.back(), a.memeBg.f ? &a.memeBg.place : nullptr);
    } else if (c == kOptMemeBg) {
      if (!openStaged(&a.memeBg, optarg)) {
        a.failure = isPlantedLink(optarg) ? plantedLinkMessage(optarg) : kOpenMemeBgMessage;
        break;
      }
      named.push_back({optarg, a.memeBg.place});
      check(named.back(), a.out != stdout ? &a.outPlace : nullptr);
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
  if (clash || a.help || a.version) return a;  // every file stays as it was
  for (FILE *f : a.outs)
    if (!emptyOutput(f) && a.failure.empty()) a.failure = kOpenOutputMessage;
  return a;
}
