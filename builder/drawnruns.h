// The four-letter reading: every letter other than A, C, G, T on a sequence
// line stands for a base drawn from the random source, one draw a letter in
// file order. The word counter counts such letters as code 4 (those words are
// dropped at the end); each run of them is logged with the codes around it,
// and the words that touch it are counted once the random state at its start
// is known, which for a stretch read on its own is only after the stretches
// before it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One run of letters to be drawn, within one line.
struct OtherRun {
  uint64_t len = 0;     // letters drawn
  uint16_t before = 0;  // the codes of the line's up to three positions before it,
                        // 3 bits each, the latest lowest; 4 for a letter of an earlier run
  uint8_t nBefore = 0;  // how many of them the line has (0..3)
  uint8_t nAfter = 0;
  uint8_t after[3] = {};  // the bases after it, up to three, before the line's next run
};

struct RunLog {
  std::vector<OtherRun> runs;  // in the order of the text
  bool open = false;           // runs.back() still takes letters or bases after it
  unsigned last = 0;           // codes of the line's last three positions, 3 bits each
  int pos = 0;                 // positions of the line so far, at most 3 counted
  uint64_t draws = 0;          // letters logged since the log began
};

// A line starts (the one before, if any, has ended).
void startRunLine(RunLog &g);

// The next n bytes of the current line, in order.
void noteLetters(RunLog &g, const unsigned char *p, size_t n);

// n letters other than A, C, G, T next on the line (held control bytes that
// turned out to be inside it).
void noteOthers(RunLog &g, uint64_t n);

// The random source as the runs draw from it, with the last three bases drawn
// (for runs that follow within three positions on a line).
struct DrawState {
  int32_t state = 1;
  uint8_t ring[3] = {};  // ring[2] the latest
};

// Draws the letters of runs[0..n), in order, and adds every forward word of 1
// to 4 bases that holds a drawn letter to fwd (five-letter layout).
void countDrawn(const OtherRun *runs, size_t n, DrawState &d, int64_t *fwd);
