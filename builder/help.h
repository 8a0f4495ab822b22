// Vardel's --help and --version.
#pragma once

// Every option with its default on standard output, exit 0.
[[noreturn]] void printHelp();

// "Vardel VERSION" on standard output, exit 0.
[[noreturn]] void printVersion();
