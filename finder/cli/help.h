// Tolvex's --help, --help-all and --version: the options from the option
// table, and the program name with its version.
#pragma once
#include <cstddef>
#include <string>

#include "optionrow.h"

// -h, --help: the options a user needs (the rows with a brief line), by
// group, on one screen.
std::string helpText(const TolvexOption *rows, size_t n);

// --help-all: every option with its default, by group.
std::string helpAllText(const TolvexOption *rows, size_t n);

// The setters of -h/--help, --help-all and --version: their text on
// standard output, exit 0 (every output stays as it was).
void showHelp(OptionParse &, const TolvexOption &, const char *);
void showHelpAll(OptionParse &, const TolvexOption &, const char *);
void showVersion(OptionParse &, const TolvexOption &, const char *);
