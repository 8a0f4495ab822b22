#include "options.h"

#include <algorithm>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "blocksource.h"
#include "cmdline.h"
#include "output.h"

const char *const kOpenInputMessage = "Could not open input file!";
const char *const kOpenOutputMessage = "Could not open output file!";
const char *const kOpenMemeBgMessage = "Could not open MEME background file!";

// Whether two open descriptors are the same regular file.
static bool sameRegularFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sameRegularFile(sa, sb);
}

static bool emptyOutput(FILE *f) {
  struct stat st;
  int fd = fileno(f);
  if (fstat(fd, &st) != 0) return false;
  return !S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0;
}

static std::string clashMessage(const char *outName) {
  return std::string("Output file ") + outName + " is the input file!";
}

// Long options only; their codes lie above every option letter.
enum { kOptMemeBg = 0x200, kOptHelp, kOptVersion };
static const struct option kLongOptions[] = {
    {"meme-bg", required_argument, nullptr, kOptMemeBg},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

VardelArgs parseArgs(int argc, char **argv) {
  VardelArgs a;
  if (argc < 2) {
    a.usage = true;
    return a;
  }
  argv[0] = const_cast<char *>("Vardel");  // getopt's diagnostics name the program
  optind = 0;  // glibc: start over, also when called a second time
  opterr = 0;  // a mistake is refused with a line of our own
  std::vector<const char *> outNames;
  std::vector<FILE *> created;  // -o and --meme-bg streams, in the order opened
  bool clash = false;
  int c;
  while (a.failure.empty() && !a.help && !a.version &&
         (c = getopt_long(argc, argv, "+:i:o:", kLongOptions, nullptr)) != -1) {
    if (c == '?' || c == ':') {
      a.failure = optionMistake("Vardel", c, kLongOptions, argv);
    } else if (c == kOptHelp) {
      a.help = true;
    } else if (c == kOptVersion) {
      a.version = true;
    } else if (c == 'i') {
      int fd = openInputFile(optarg);
      if (fd < 0) {
        a.failure = kOpenInputMessage;
        break;
      }
      a.ins.push_back(fd);
      a.in = fd;
      a.inName = optarg;
      for (size_t k = 0; k < created.size() && !clash; k++)
        if (sameRegularFile(fd, fileno(created[k]))) {
          clash = true;
          a.failure = clashMessage(outNames[k]);
        }
    } else if (c == 'o' || c == kOptMemeBg) {
      FILE *f = createOutput(optarg);
      if (!f) {
        a.failure = c == 'o' ? kOpenOutputMessage : kOpenMemeBgMessage;
        break;
      }
      if (c == 'o') {
        a.outs.push_back(f);
        a.out = f;
      } else {
        a.memeBgs.push_back(f);
        a.memeBg = f;
        a.memeBgName = optarg;
      }
      created.push_back(f);
      outNames.push_back(optarg);
      for (size_t k = 0; k < a.ins.size() && !clash; k++)
        if (sameRegularFile(a.ins[k], fileno(f))) {
          clash = true;
          a.failure = clashMessage(optarg);
        }
    }
  }
  if (a.failure.empty() && !a.help && !a.version && optind < argc)
    a.failure = leftoverArgument(argv[optind]);
  if (clash || a.help || a.version) return a;  // every file stays as it was
  for (FILE *f : created)
    if (!emptyOutput(f) && a.failure.empty())
      a.failure = std::find(a.memeBgs.begin(), a.memeBgs.end(), f) != a.memeBgs.end()
                      ? kOpenMemeBgMessage
                      : kOpenOutputMessage;
  return a;
}
