#include "cmdline.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const char *const kSeedMessage = "Wrong random seed: --seed takes a whole number from 1 to 2147483646.";

int32_t seedValue(const char *text) {
  char *end;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < 1 || v > 2147483646) return 0;
  return (int32_t)v;
}

// The option getopt stopped at, as the user wrote it: "-x" for a letter,
// "--name" (without any "=value") for a long option.
static std::string offending(const struct option *longs, char **argv) {
  if (optopt >= 0x100) {
    for (const struct option *o = longs; o->name; o++)
      if (o->val == optopt) return std::string("--") + o->name;
  }
  if (optopt > 0) return std::string("-") + (char)optopt;
  std::string word = argv[optind - 1];
  size_t eq = word.find('=');
  return eq == std::string::npos ? word : word.substr(0, eq);
}

std::string optionMistake(const char *prog, int c, const struct option *longs, char **argv) {
  std::string opt = offending(longs, argv);
  if (c == ':') return "Option " + opt + " needs a value.";
  return "Unknown option " + opt + ": " + prog + " --help lists the options.";
}

std::string leftoverArgument(const char *arg) {
  return std::string("Unexpected argument ") + arg +
         " after the options: every value follows its option.";
}

std::string shellQuoted(const std::string &word) {
  static const char kSafe[] = "_-.,/:=+@%";
  bool bare = !word.empty();
  for (char c : word) bare = bare && (isalnum((unsigned char)c) || strchr(kSafe, c));
  std::string s = bare ? "" : "'";
  for (char c : word) {
    if (c == '\'')
      s += "'\\''";
    else
      s += (unsigned char)c < 32 || c == 127 ? '?' : c;
  }
  return bare ? s : s + "'";
}
