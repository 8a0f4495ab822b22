// Vardel's --help and --version.
#pragma once
#include <string>

// Every option with its default, from the option table.
std::string helpText();

// helpText on standard output, exit 0.
[[noreturn]] void printHelp();

// "Vardel VERSION" on standard output, exit 0.
[[noreturn]] void printVersion();
