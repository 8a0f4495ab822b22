// Tolvex's --help and --version: every option with its default (from the
// option table), and the program name with its version.
#pragma once

// --help: every option with its default on standard output, exit 0.
[[noreturn]] void printHelp();

// --version: "Tolvex VERSION" on standard output, exit 0.
[[noreturn]] void printVersion();
