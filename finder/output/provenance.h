// Where an output came from, as every extra output names it: the program's
// version, the command line, the random seed and the background's source.
#pragma once
#include <string>

#include "settings.h"

struct Provenance {
  std::string version;     // "Tolvex 0.1.0"
  std::string command;     // the command line, each word quoted as a shell would need
  std::string seed;        // "12345 (from --seed)" or "... (from the clock)"
  std::string background;  // "Markov order 3, from the background model file yeast.bg"
};

// The fields of a run (its command from in->command).
Provenance provenance(const Input *in);

// The command line as the outputs name it: "Tolvex" and each argument after
// it quoted as a shell would need; control characters are shown as '?', so
// that it is one line.
std::string quotedCommand(int argc, char **argv);

// The fields as one line: "Tolvex 0.1.0; command: ...; seed: ...; background: ...".
std::string provenanceLine(const Provenance &p);
