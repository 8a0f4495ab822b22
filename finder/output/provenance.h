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

// Control characters of the command line's words are shown as '?', so that
// each field is one line.
Provenance provenance(const Input *in);

// The fields as one line: "Tolvex 0.1.0; command: ...; seed: ...; background: ...".
std::string provenanceLine(const Provenance &p);
