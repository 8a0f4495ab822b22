/*
 * Gathers what identifies a run into text fields and joins them into one line for the comment
 * headers of the outputs. The command is only copied from in->command, so that must be set, in the
 * form quotedCommand gives, before provenance is called.
 */
#include "provenance.h"

#include "cmdline.h"
#include "textbuf.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

std::string quotedCommand(int argc, char **argv) {
  std::string command;
  for (int k = 0; k < argc; k++) {
    if (k) command += ' ';
    // The program's path in argv[0] is replaced by a fixed name, so the text does not depend on
    // where it was started from.
    command += shellQuoted(k == 0 ? "Tolvex" : argv[k]);
  }
  return command;
}

Provenance provenance(const Input *in) {
  Provenance p;
  // The literals are joined by the preprocessor's rules, so the macro must itself be a quoted
  // string.
  p.version = "Tolvex " TOLVEX_VERSION;
  p.command = in->command;
  appendf(p.seed, "%d (%s)", in->seed, in->seedGiven ? "from --seed" : "from the clock");
  appendf(p.background, "Markov order %d, from ", in->bgOrder);
  switch (in->bgSource) {
    case kBgFromModelFile:
      p.background += "the background model file " + shellQuoted(in->bgFreqFileName ? in->bgFreqFileName : "");
      break;
    case kBgFromSequenceFile:
      p.background += "the background sequence file " + shellQuoted(in->bgSeqFileName ? in->bgSeqFileName : "");
      break;
    default:
      p.background += "the input sequences";
  }
  return p;
}

std::string provenanceLine(const Provenance &p) {
  return p.version + "; command: " + p.command + "; seed: " + p.seed + "; background: " + p.background;
}
