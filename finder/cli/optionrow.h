// One row of Tolvex's option table (optiontable.h), and the help groups.
#pragma once

#include "optiondef.h"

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
inline const char *groupName(HelpGroup g) {
  static const char *const kNames[kGroups] = {"Input",        "Search",   "Analysis", "Outputs", "Genome",
                                              "Known motifs", "Scanning", "Job mode", "Other"};
  return kNames[g];
}

// The command line being read (optionsetters.h).
struct OptionParse;
struct TolvexOption;
// Checks the value of one option and acts on it: stores it, opens its file;
// a refused value ends the run through errorExit.
using OptionSetter = void (*)(OptionParse &, const TolvexOption &, const char *value);

struct TolvexOption {
  OptionDef def;
  const char *refused;  // the message of a refused value (or of a file that does not open), or null
  OptionSetter set;
};
