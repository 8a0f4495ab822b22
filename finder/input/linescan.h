// One scan of a sequence file's line that is not a header: where it ends,
// where its text ends (a NUL), and whether it holds a byte no sequence line
// holds (a tab or a digit, sequenceline.h).
#pragma once
#include <cstddef>

struct LineScan {
  size_t end;         // the line's '\n', or n when none comes
  size_t textEnd;     // its first NUL, or end
  size_t tabOrDigit;  // its first isNonSequenceByte before textEnd, or textEnd
};

// A byte that may end a line or its text, or be a tab or a digit: c & 0xcf
// is 0..10 for NUL, tab, '\n' and the digits, and for a few others (other
// control characters up to 26, the blank, !"#$%&'()* and ':'), which are
// looked at again. One mask and one compare a byte, so that a sequence line
// costs one scan where finding its end alone took one.
constexpr bool isCandidate(unsigned char c) { return (c & 0xcf) <= 10; }

// The first i >= from of p[0..n) with isCandidate, or n: 16 bytes at a time
// (SSE2) in the portable build, 32 in the AVX2 one (x86-64 only), the one of
// the program's kernel set (kernelset.h). The tests hold the two to each
// other.
size_t nextCandidatePortable(const char *p, size_t from, size_t n);
size_t nextCandidateAvx2(const char *p, size_t from, size_t n);
size_t nextCandidate(const char *p, size_t from, size_t n);

// scanLine from the candidate at i that is not the line's end.
LineScan scanLineFrom(const char *p, size_t i, size_t n);

// Scans the line that starts at p, within p[0..n).
inline LineScan scanLine(const char *p, size_t n) {
  size_t i = nextCandidate(p, 0, n);
  if (i < n && p[i] == '\n') return {i, i, i};
  return scanLineFrom(p, i, n);
}
