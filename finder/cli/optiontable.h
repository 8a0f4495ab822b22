// Every option of Tolvex in one table, a row an option: its names, value,
// range and default, its help, the message of a refused value and what sets
// it. getopt's tables, the parser, --help, --help-all, the usage text's
// defaults and the manual page's are all made from it: adding an option is
// adding its row (and its setter, when no generic one fits).
#pragma once
#include <cstddef>
#include <vector>

#include "optionrow.h"

extern const TolvexOption kOptions[];
extern const size_t kOptionCount;

// The table's descriptions, in its order, for optiondef.h's functions.
const std::vector<const OptionDef *> &tolvexDefs();

// The entry of a short option, or of a long one (letter 0, its name).
const OptionDef &optionInfo(char letter, const char *name = nullptr);

// The index of an option in the table (as optionInfo finds it).
size_t optionRow(char letter, const char *name = nullptr);

// The default of a whole-number option, from its entry.
inline int optionDefault(char letter) { return (int)optionInfo(letter).def; }
