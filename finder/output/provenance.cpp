#include "provenance.h"

#include <cstring>

#include "textbuf.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

// A word as a POSIX shell reads it back: bare when it holds only safe
// characters, else in single quotes (a quote inside as '\'').
static std::string shellWord(const char *w) {
  static const char kSafe[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,/:=+@%";
  bool bare = *w != '\0';
  for (const char *p = w; *p; p++) bare = bare && strchr(kSafe, *p) != nullptr;
  std::string s = bare ? "" : "'";
  for (const char *p = w; *p; p++) {
    unsigned char c = (unsigned char)*p;
    if (c == '\'')
      s += "'\\''";
    else
      s += c < 32 || c == 127 ? '?' : (char)c;
  }
  if (!bare) s += '\'';
  return s;
}

Provenance provenance(const Input *in) {
  Provenance p;
  p.version = "Tolvex " TOLVEX_VERSION;
  for (int k = 0; k < in->argc; k++) {
    if (k) p.command += ' ';
    p.command += shellWord(k == 0 ? "Tolvex" : in->argv[k]);
  }
  appendf(p.seed, "%d (%s)", in->seed, in->seedGiven ? "from --seed" : "from the clock");
  appendf(p.background, "Markov order %d, from ", in->bgOrder);
  switch (in->bgSource) {
    case kBgFromModelFile:
      p.background += "the background model file " + shellWord(in->bgFreqFileName ? in->bgFreqFileName : "");
      break;
    case kBgFromSequenceFile:
      p.background += "the background sequence file " + shellWord(in->bgSeqFileName ? in->bgSeqFileName : "");
      break;
    default:
      p.background += "the input sequences";
  }
  return p;
}

std::string provenanceLine(const Provenance &p) {
  return p.version + "; command: " + p.command + "; seed: " + p.seed + "; background: " + p.background;
}
