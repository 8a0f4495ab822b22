#include "cmdline.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const char *const kSeedMessage = "Wrong random seed: --seed takes a whole number from 1 to 2147483646.";

const char *const kThreadsMessage = "Wrong number of threads: --threads takes a whole number from 1 to 1024.";

// The option getopt stopped at, as the user wrote it: "-x" for a letter,
// "--name" (without any "=value") for a long option.
static std::string offending(const struct option *longs, char **argv) {
  // A long option (also one whose code is its letter, as --help's is -h).
  if (optopt >= 0x100 || (optopt != 0 && strncmp(argv[optind - 1], "--", 2) == 0)) {
    for (const struct option *o = longs; o->name; o++)
      if (o->val == optopt) return std::string("--") + o->name;
  }
  // A byte of 128 and above comes as a negative char: named by its byte too,
  // wherever it stands in its argument.
  if (optopt != 0) return std::string("-") + (char)optopt;
  std::string word = argv[optind - 1];
  size_t eq = word.find('=');
  return eq == std::string::npos ? word : word.substr(0, eq);
}

std::string optionMistake(const char *prog, int c, const struct option *longs, char **argv) {
  std::string opt = offending(longs, argv);
  if (c == ':') return "Option " + opt + " needs a value.";
  return "Unknown option " + opt + ": " + prog + " --help lists the options.";
}

std::string ambiguousOptions(const struct option *longs, char **argv) {
  std::string word = argv[optind - 1];
  if (optopt != 0 || word.compare(0, 2, "--") != 0) return "";
  std::string name = word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2);
  if (name.empty()) return "";
  std::string list;
  int n = 0;
  for (const struct option *o = longs; o->name; o++) {
    if (strncmp(o->name, name.c_str(), name.size()) != 0) continue;
    if (strlen(o->name) == name.size()) return "";  // an exact name is no prefix
    list += (n++ ? ", --" : "--") + std::string(o->name);
  }
  if (n < 2) return "";
  return "--" + name + " is the start of more than one option: " + list + ".";
}

std::string leftoverArgument(const char *arg) {
  return std::string("Unexpected argument ") + arg +
         " after the options: every value follows its option.";
}

std::string shellQuoted(const std::string &word) {
  static const char kSafe[] = "_-.,/:=+@%";
  // An empty word is not bare: it becomes '' and so still counts as an argument.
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

bool wholeNumber(const char *text, long lo, long hi, long *value) {
  const char *digits = text + (*text == '+' || *text == '-');
  if (!isdigit((unsigned char)*digits)) return false;  // no blanks, no empty value
  char *end;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool decimalNumber(const char *text, double *value) {
  if (!*text || isspace((unsigned char)*text)) return false;
  char *end;
  double v = strtod(text, &end);
  if (*end != '\0') return false;
  *value = v;
  return true;
}

std::string openFailure(const char *name, int err) {
  return std::string(*name ? name : "''") + ": " + strerror(err);
}
