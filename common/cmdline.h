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

// The message for the first argument left after the options.
std::string leftoverArgument(const char *arg);

// --seed, in both programs: a whole decimal number from 1 to 2147483646
// (a state of the random source), nothing else around it.
extern const char *const kSeedMessage;

// The seed written in text; 0 when it is refused.
int32_t seedValue(const char *text);

// A word as a POSIX shell reads it back: bare when it holds only safe
// characters, else in single quotes (a quote inside as '\''); control
// characters are shown as '?', so that a command in a message or an output
// stays one line.
std::string shellQuoted(const std::string &word);
