#include "options.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const kOpenInputMessage = "Could not open input file!";
const char *const kOpenOutputMessage = "Could not open output file!";

// Truncation destroys data only in a regular file; the same device named
// twice (/dev/null, a terminal) is harmless.
static bool sameRegularFile(int a, int b) {
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// fopen(name, "w") without the O_TRUNC, which waits until the input files
// are known.
static FILE *createOutput(const char *name) {
  int fd = open(name, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "w");
  if (!f) close(fd);
  return f;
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

VardelArgs parseArgs(int argc, char **argv) {
  VardelArgs a;
  if (argc < 2) {
    a.usage = true;
    return a;
  }
  argv[0] = const_cast<char *>("Vardel");  // getopt's diagnostics name the program
  optind = 0;  // glibc: start over, also when called a second time
  std::vector<const char *> outNames;
  bool clash = false;
  int c;
  while (a.failure.empty() && (c = getopt(argc, argv, "+i:o:")) != -1) {
    if (c == 'i') {
      int fd = open(optarg, O_RDONLY);
      if (fd < 0) {
        a.failure = kOpenInputMessage;
        break;
      }
      a.ins.push_back(fd);
      a.in = fd;
      a.inName = optarg;
      for (size_t k = 0; k < a.outs.size() && !clash; k++)
        if (sameRegularFile(fd, fileno(a.outs[k]))) {
          clash = true;
          a.failure = clashMessage(outNames[k]);
        }
    } else if (c == 'o') {
      FILE *f = createOutput(optarg);
      if (!f) {
        a.failure = kOpenOutputMessage;
        break;
      }
      a.outs.push_back(f);
      outNames.push_back(optarg);
      a.out = f;
      for (size_t k = 0; k < a.ins.size() && !clash; k++)
        if (sameRegularFile(a.ins[k], fileno(f))) {
          clash = true;
          a.failure = clashMessage(optarg);
        }
    }
  }
  if (clash) return a;  // every file stays as it was
  for (FILE *f : a.outs)
    if (!emptyOutput(f) && a.failure.empty()) a.failure = kOpenOutputMessage;
  return a;
}
