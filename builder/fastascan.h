// The line-by-line reading of Vardel's input, fed any stretch of text in
// pieces: the restricted form (one header line, then one line holding the
// whole sequence) or ordinary FASTA (records of any number of lines, counted
// as if each record's lines were one line).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wordcount.h"

struct Progress;

enum class FastaForm { kRestricted, kOrdinary };

struct FastaScan {
  FastaForm form = FastaForm::kRestricted;
  // The earlier revision's reading: a sequence line starts with A, C, G or T
  // (a line of N is ignored), other letters are drawn bases, and both format
  // errors have one message.
  bool fourLetter = false;
  // Four-letter, a scan whose random state is known (the input read in
  // order): runs are drawn as the log grows. Otherwise a log grown past its
  // bound fails the scan, for the reading in order to take over.
  DrawState *draw = nullptr;
  size_t maxRuns = (size_t)1 << 20;  // about 16 MB of runs
  // Echo mode (the whole input read in order): a format error echoes its line
  // on stderr and ends through errorExit. Otherwise the scan stops at the
  // error and sets failed, for a reading in stretches to settle.
  bool echo = false;
  Progress *progress = nullptr;  // ended before an echo, in echo mode
  enum State { kLineStart, kIgnore, kSequence, kEcho, kEchoDone } state = kLineStart;
  bool pending = false;   // restricted: a header waits for its sequence line
  bool afterSequence = false;  // restricted: the last header or sequence line was a sequence line
  bool inRecord = false;  // ordinary: a header has been met
  bool failed = false;
  uint64_t bytes = 0;     // text fed so far
  const char *echoMessage = nullptr;
  const char *echoHint = nullptr;  // a line for standard error after the echo, or null
  WordCounter k;
  // Ordinary FASTA: whole lines of the current record, trimmed, waiting to
  // be counted as one run (short lines cost little that way).
  std::vector<unsigned char> staged;  // sized by startScan
  size_t stagedBytes = 0;
};

// Starts a scan of text that begins at a line start (the input's start, or a
// header line of a stretch).
void startScan(FastaScan &s, FastaForm form, bool echo, bool fourLetter = false);

// Feeds the next n bytes of the text; returns false once the scan has failed.
bool scanText(FastaScan &s, const unsigned char *p, size_t n);

// Ends the text: in echo mode an echo still open ends through errorExit.
void endScan(FastaScan &s);

// The scans of consecutive stretches of one input, each but the first
// starting at a header line, merged in file order. A stretch read alone
// starts with no header pending; the stretch before it may leave one, which
// its first header then contradicts.
struct ScanMerge {
  bool pending = false;
  bool failed = false;
  int64_t counts5[780] = {};
  DrawState draw;  // four-letter: the random state after the stretches merged
};

// Adds one stretch's scan (ended) to the merge, in file order; four-letter,
// draws its runs first.
void mergeScan(ScanMerge &m, FastaScan &s);

// Whether a stretch may start at offset p of the text, given the byte
// before it: a line that starts with '>'.
inline bool isRecordStart(unsigned char before, unsigned char at) { return before == '\n' && at == '>'; }
