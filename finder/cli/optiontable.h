// Every option of Tolvex with its default, in one table: the parser takes
// the ranges and defaults from it, --help and the usage text print it, and
// the manual page is filled in from it at build time.
#pragma once
#include <cstddef>

// The groups of --help and --help-all, in the order shown.
enum HelpGroup {
  kGroupInput,
  kGroupSearch,
  kGroupAnalysis,
  kGroupOutputs,
  kGroupGenome,
  kGroupKnown,
  kGroupScanning,
  kGroupJob,
  kGroupOther,
  kGroups
};

// The heading of a group ("Input", ...).
const char *groupName(HelpGroup g);

struct OptionInfo {
  char letter;              // the short option, or 0 for a long one
  const char *name;         // the long option's name (without "--"), or null
  const char *value;        // the value's name in --help ("N", "FILE"), or null
  int lo, hi;               // the accepted range of a whole-number value
  int def;                  // the default of a whole-number value
  const char *defaultText;  // the default as --help and the manual page say it, or null
  const char *help;         // what the option does, for --help-all and the manual page
  const char *brief = nullptr;       // its one line in --help; null: in --help-all only
  HelpGroup group = kGroupOther;     // where --help and --help-all list it
};

extern const OptionInfo kOptions[];
extern const size_t kOptionCount;

// The entry of a short option, or of a long one (letter 0, its name).
const OptionInfo &optionInfo(char letter, const char *name = nullptr);

// The default of a whole-number option, from its entry.
inline int optionDefault(char letter) { return optionInfo(letter).def; }
