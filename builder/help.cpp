// Vardel's --help and --version texts.
#include "help.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "options.h"
#include "optiondef.h"
#include "output.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

// Builds the help text from a hand-written usage summary and the rows of vardelDefs(), so a new
// option lists itself but needs adding to the usage lines.
std::string helpText() {
  std::string text = "Vardel " TOLVEX_VERSION ": builds the Markov background model that Tolvex -f reads.\n"
                     "Usage: Vardel -i FILE [-o FILE] [--meme-bg FILE] [--regions FILE] [--fasta] [--threads N]\n"
                     "              [--four-letter] [--seed N]\n"
                     "\n";
  for (const OptionDef *o : vardelDefs()) text += optionHelpLines(*o, 19);
  text += "man Vardel has the details.\n";
  return text;
}

// The temporary string lives until the full expression ends, so c_str() stays valid throughout the
// call.
void printHelp() { writeAndExit(helpText().c_str()); }

// Adjacent literals join at compile time, so TOLVEX_VERSION must be a quoted string.
void printVersion() { writeAndExit("Vardel " TOLVEX_VERSION "\n"); }
