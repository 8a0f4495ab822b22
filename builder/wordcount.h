// Fast counting of the 1- to 4-base words of sequence lines, fed in pieces.
#pragma once
#include <cstddef>
#include <cstdint>

#include "drawnruns.h"

// Counts the forward strand only; the reverse strand's words are the reverse
// complements of the forward ones, so finish() derives them. Words ending at
// the first three positions of a line go straight into the table; every later
// position counts only its 4-base word, and the shorter words of those
// positions are summed from the 4-base counts in flush().
struct WordCounter {
  int64_t fwd[780] = {};
  // 4-base words by 3-bit packed index (codes 0..4), one table per position
  // modulo 4, so repeated words do not wait on each other's increments.
  uint32_t quad[4][4096] = {};
  // 5-base words of A, C, G, T only, by bit-plane index (low code bits in
  // bits 0..4, high code bits in bits 5..9), counted at every second
  // position: each stands for the 4-base words ending there and just before.
  uint32_t quint[4][1024] = {};
  uint64_t sinceFlush = 0;
  // Current line: positions fed, packed codes of the last four positions,
  // trailing trim bytes held back until the line goes on or ends.
  int64_t pos = 0;
  unsigned h = 0;
  int64_t held = 0;
  // Four-letter counting: a line (a record, a region) counts only when its
  // first character is A, C, G or T, and its other letters are logged to be
  // drawn.
  bool fourLetter = false;
  bool decided = false;  // the current line's first character has been seen
  bool skip = false;     // ... and it was not a base
  RunLog runs;
};

// Starts a new sequence line.
void startLine(WordCounter &k);

// One piece [p, p + n) of the current line; lineEnds tells whether the line
// ends right after it. Trailing control characters (isTrimByte) of the line are
// not counted.
void countPiece(WordCounter &k, const unsigned char *p, size_t n, bool lineEnds);

// Counts n bytes as one whole line: the words of one record's bases (as a
// region cut from a genome), trailing control bytes left out.
void countRecord(WordCounter &k, const unsigned char *p, size_t n);

// Adds both strands' counts to the 780-cell five-letter table (zeroed first).
// Four-letter: the logged runs must have been drawn (drawRuns) first.
void finishCounts(WordCounter &k, int64_t *counts5);

// Four-letter: draws the logged runs that are complete (all, when the text
// has ended) and adds their words; drawn runs leave the log.
void drawRuns(WordCounter &k, DrawState &d, bool textEnded);

// Four-letter: zeroes every cell of the five-letter table whose word holds a
// code 4, leaving the words of the drawn text.
void dropOtherWords(int64_t *counts5);
