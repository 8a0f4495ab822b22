// What tells a sequence line from a line of another kind of file: no FASTA
// sequence line holds a tab or a digit, and every line of a BED or GFF file
// does. A line that is not a header and holds one (after its end is trimmed,
// up to a NUL) ends the reading of a sequence file, so that such a file is
// never read as bases.
#pragma once
#include <cstddef>

// A byte no sequence line holds: a tab or a digit.
constexpr bool isNonSequenceByte(unsigned char c) { return c == '\t' || (unsigned char)(c - '0') < 10; }

// The first byte of p[0..n) that no sequence line holds, or n.
inline size_t firstNonSequenceByte(const char *p, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (isNonSequenceByte((unsigned char)p[i])) return i;
  return n;
}
