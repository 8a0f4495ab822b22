/*
 * Reads a genome interval out of a sequence name and converts site positions in that sequence to
 * genome positions. placeFromName fills the place that siteOnGenome then needs, and when it
 * returns false the place is left untouched, so the caller must check the result first.
 */
#include "seqplace.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

// A whole decimal number of at least 0 (no sign, no blanks).
static bool wholeNumber(const std::string &s, int64_t *v) {
  // Any 18-digit number fits in int64_t, so strtoll cannot overflow.
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (!isdigit((unsigned char)c)) return false;
  *v = (int64_t)strtoll(s.c_str(), nullptr, 10);
  return true;
}

bool placeFromName(const std::string &name, int64_t length, NamedPlace *p) {
  std::string w = name.substr(0, name.find_first_of(" \t"));
  size_t named = w.rfind("::");
  if (named != std::string::npos) w = w.substr(named + 2);
  bool reverse = false;
  if (w.size() > 3 && (w.compare(w.size() - 3, 3, "(+)") == 0 || w.compare(w.size() - 3, 3, "(-)") == 0)) {
    reverse = w[w.size() - 2] == '-';
    w.erase(w.size() - 3);
  }
  // Taking the last colon lets the chromosome name contain colons itself.
  size_t colon = w.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  size_t dash = w.find('-', colon);
  int64_t a, b;
  if (dash == std::string::npos || !wholeNumber(w.substr(colon + 1, dash - colon - 1), &a) ||
      !wholeNumber(w.substr(dash + 1), &b) || b <= a - 1 || length <= 0)
    return false;
  // The length decides the convention: chr1:1000-1200 starts at 1000 for a sequence of 200 bases
  // and at 999 for one of 201, and ends at 1200 either way.
  if (b - a == length) {
    p->start = a;  // 0-based start, end excluded
  } else if (b - a + 1 == length && a >= 1) {
    p->start = a - 1;  // 1-based, both ends included
  } else {
    return false;
  }
  p->chrom = w.substr(0, colon);
  p->end = p->start + length;
  p->reverse = reverse;
  return true;
}

// On a reversed sequence positions count down from the end: with end 1200, a site at 10 of width 8
// starts at 1200 - 10 - 8 = 1182, and its strand flips.
void siteOnGenome(const NamedPlace &p, int64_t start, int width, bool reverse, int64_t *at, bool *onReverse) {
  *at = p.reverse ? p.end - start - width : p.start + start;
  *onReverse = reverse != p.reverse;
}

std::string firstWordOrNumber(const std::string &name, int64_t number) {
  std::string w = name.substr(0, name.find_first_of(" \t"));
  return w.empty() ? "seq" + std::to_string(number) : w;
}
