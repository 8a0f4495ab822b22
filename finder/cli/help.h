// Tolvex's --help, --help-all and --version: the options from the option
// table, and the program name with its version.
#pragma once

// -h, --help: the options a user needs, by group, on one screen (standard
// output, exit 0).
[[noreturn]] void printHelp();

// --help-all: every option with its default, by group.
[[noreturn]] void printHelpAll();

// --version: "Tolvex VERSION" on standard output, exit 0.
[[noreturn]] void printVersion();
