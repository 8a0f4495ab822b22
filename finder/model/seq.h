// One input sequence with both strands, and the windows of the motif width
// on them.
#pragma once
#include <cstdint>

// Window arrays hold one entry per window (len - width + 1 of them, none when
// len < width).
struct Seq {
  char *name;        // header line as read and trimmed, with its '>'
  uint8_t *fwd;      // base codes of the forward strand, len of them
  uint8_t *rev;      // reverse complement: rev[j] = 3 - fwd[len - 1 - j]
  uint8_t *fwdUsed;  // seed flags per forward window; top sequences only, else null
  uint8_t *revUsed;  // the same for the reverse-complement strand
  uint8_t *letters;  // forward codes as read, 4 for a letter other than ACGT; kept only
                     // when the motif statistics are asked for, else null
  int len;           // number of bases
  double *fwdBg;     // background log-likelihood of each forward window
  double *revBg;     // the same for the reverse-complement windows
  Seq *next;         // next sequence in file order
};

// Number of windows of width w on a strand of len bases (0 when len < w).
inline int windowCount(int len, int w) { return len < w ? 0 : len - w + 1; }

// The window of the other strand that covers the same bases as window k of
// one strand: its reverse complement.
inline int mirrorWindow(int k, int len, int w) { return len - w - k; }

// Where reverse-complement window k (0-based) of a sequence of len bases lies
// on the forward strand: its 1-based first base there, the report's "r"
// number (forward window k is at k + 1).
inline int reverseWindowStart(int k, int len, int w) { return mirrorWindow(k, len, w) + 1; }
