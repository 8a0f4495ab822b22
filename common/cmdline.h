// The command-line mistakes both programs refuse alike: an option they do
// not have, an option without its value, and arguments left after the
// options. getopt's own diagnostics are turned off (opterr = 0); these lines
// take their place.
#pragma once
#include <cstdint>
#include <getopt.h>
#include <string>

// The message for what getopt_long returned as '?' (an unknown option) or
// ':' (a missing value; the option string starts with "+:"), for the
// program named prog, whose long options are longs.
std::string optionMistake(const char *prog, int c, const struct option *longs, char **argv);

// The line after optionMistake's for an unknown long option that is the
// start of more than one of longs ("--s" of --seed and --sites): the
// candidates, so that the user sees what to write out. Empty when it is no
// such prefix.
std::string ambiguousOptions(const struct option *longs, char **argv);

// The message for the first argument left after the options.
std::string leftoverArgument(const char *arg);

// --seed, in both programs: a whole number (wholeNumber's rule) from 1 to
// 2147483646, a state of the random source.
constexpr long kSeedLo = 1, kSeedHi = 2147483646;
extern const char *const kSeedMessage;

// --threads, in both programs: a whole number from 1 to kMaxThreads
// (threads.h).
extern const char *const kThreadsMessage;

// A word as a POSIX shell reads it back: bare when it holds only safe
// characters, else in single quotes (a quote inside as '\''); control
// characters are shown as '?', so that a command in a message or an output
// stays one line.
std::string shellQuoted(const std::string &word);

// The one rule for a number on the command line: the whole argument is the
// number, in decimal, with an optional sign and nothing around it (no
// blanks, no "8.5" read as 8, no "12,15" read as 12), within [lo, hi].
// False for anything else. Options that later take lists or ranges split
// their value and hand each piece to this.
bool wholeNumber(const char *text, long lo, long hi, long *value);

// The same rule for a decimal number with a fraction or an exponent (as
// strtod reads it: "inf" and "nan" too, which the caller's range test then
// sees): the whole argument, nothing around it.
bool decimalNumber(const char *text, double *value);

// The line that says why a file named on the command line could not be
// opened: "NAME: reason" (strerror of err).
std::string openFailure(const char *name, int err);
