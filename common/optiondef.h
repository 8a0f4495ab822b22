// What both programs' option tables say of an option, and what is made from
// a table: getopt_long's option string and long options, the help lines, and
// the range rule of a whole-number value. Each program keeps one table of
// rows (its own record, holding one of these and what sets the value);
// everything that lists options is made from it.
#pragma once
#include <getopt.h>
#include <string>
#include <vector>

struct OptionDef {
  char letter;              // the short option, or 0 for a long one only
  const char *name;         // the long option's name (without "--"), or null
  const char *alias;        // a second long name for the same option, or null
  const char *value;        // the value's name in the help ("N", "FILE"); null: it takes none
  long lo, hi;              // the accepted range of a whole-number value
  long def;                 // the default of a whole-number value
  const char *defaultText;  // the default as the help and the manual page say it, or null
  const char *help;         // what the option does, for the full help and the manual page
  const char *brief;        // its one line in a short help; null: in the full help only
  int group;                // where the help lists it (the program's groups)
};

// What getopt_long returns for the option at index k of a table: its letter,
// or kLongOptionCode + k for a long option only.
constexpr int kLongOptionCode = 0x100;
int optionCode(const OptionDef &o, size_t k);

// getopt_long's tables, made from an option table: the option string starts
// with "+:" (stop at the first argument that is not an option; a missing
// value is told from an unknown option), the long options in table order,
// an alias right after its option, closed by a row of zeros.
struct GetoptTables {
  std::string shorts;
  std::vector<struct option> longs;
};
GetoptTables getoptTables(const std::vector<const OptionDef *> &table);

// The index in the table of what getopt_long returned; -1 for '?' and ':'.
int optionIndex(const std::vector<const OptionDef *> &table, int code);

// The option's name as the user writes it: "-w", "--scan".
std::string optionName(const OptionDef &o);

// The head of an option in a help text: "-w N", "--scan FILE", "-h, --help".
std::string optionHead(const OptionDef &o);

// One option in a full help text: two blanks, the head, the help and the
// default ("(default X)") from column `column` on, lines broken before column
// 80 and continued under the help; a head too long for its column gets a
// line of its own.
std::string optionHelpLines(const OptionDef &o, size_t column);

// A whole-number value of the option: the one rule of cmdline.h's
// wholeNumber, in the option's range.
bool optionWhole(const OptionDef &o, const char *text, long *value);
