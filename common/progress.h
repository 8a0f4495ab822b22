// The one-line progress indicator of the long phases: percent done,
// rewritten in place on standard output and wiped when the phase ends. It is
// shown only when standard output is a terminal, so captured output never
// holds it.
#pragma once
#include <cstdint>

struct Progress {
  bool on = false;
  const char *label = "";
  uint64_t total = 0;   // 0: unknown, the amount done is shown in MB
  int shown = -1;       // percent (or MB) last written
  int64_t lastNs = 0;   // when it was last written
  int width = 0;        // characters of the last line written
};

// Starts a phase of total units. Shown only when wanted and standard output
// is a terminal.
void startProgress(Progress &p, const char *label, uint64_t total, bool wanted);

// Writes the line for done units when the shown number has changed, at most
// ten times a second (the slow path of updateProgress).
void writeProgress(Progress &p, uint64_t done);

// Records done units; costs a test when the indicator is off.
inline void updateProgress(Progress &p, uint64_t done) {
  if (p.on) writeProgress(p, done);
}

// Wipes the line (spaces, then a carriage return) if anything was written.
void endProgress(Progress &p);
