/*
 * Turns the text of a BED stream into a vector of intervals, one line at a time. The read loop
 * strips line ends, drops lines that carry no interval and passes the rest to the parser, which
 * insists on the first three columns but tolerates unusable score and summit columns. Skipped
 * lines still advance the line counter, and each interval keeps its number, so a later check can
 * name the right line through badBedLine.
 */
#include "bedfile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fatal.h"

void badBedLine(const BedSource &src, uint64_t line, const std::string &what) {
  errorExit("%s %s line %llu: %s.", src.kind, src.name, (unsigned long long)line, what.c_str());
}

// Lines that carry no interval: browser and track settings, comments.
static bool isSkipped(const char *s, size_t n) {
  if (n == 0 || s[0] == '#') return true;
  for (const char *word : {"track", "browser"}) {
    size_t w = strlen(word);
    // The word must end there: a chromosome named "track1" is kept.
    if (n >= w && memcmp(s, word, w) == 0 && (n == w || s[w] == ' ' || s[w] == '\t')) return true;
  }
  return false;
}

// A whole number of digits only, no sign, not past 2^62 (HTSlib's positions
// are signed 64-bit; sums of two stay in range).
static bool wholeNumber(const std::string &t, int64_t *v) {
  // Nineteen digits stay below 2^64, so x cannot wrap before the range test.
  if (t.empty() || t.size() > 19) return false;
  uint64_t x = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + (uint64_t)(c - '0');
  }
  if (x > (uint64_t)1 << 62) return false;
  *v = (int64_t)x;
  return true;
}

// A finite decimal number taking the whole field, else NaN.
static double number(const std::string &t) {
  if (t.empty()) return NAN;
  char *end;
  // strtod leaves errno alone on success, so a stale ERANGE would reject a good number.
  errno = 0;
  double v = strtod(t.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return NAN;
  return v;
}

static bool summitValue(const std::string &t, int64_t *v) {
  if (t == "-1") {
    *v = -1;
    return true;
  }
  return wholeNumber(t, v);
}

static BedInterval parseLine(const BedSource &src, uint64_t line, const char *s, size_t n) {
  std::vector<std::string> f;
  // Empty fields are kept: "a", two tabs, "b" gives three, and a trailing tab adds an empty last
  // one.
  for (size_t i = 0;;) {
    const char *tab = (const char *)memchr(s + i, '\t', n - i);
    size_t j = tab ? (size_t)(tab - s) : n;
    f.emplace_back(s + i, j - i);
    if (!tab) break;
    i = j + 1;
  }
  if (f.size() < 3) badBedLine(src, line, "too few columns (" + std::to_string(f.size()) + "; 3 needed)");
  BedInterval b;
  b.chrom = f[0];
  b.line = line;
  b.columns = (int)f.size();
  if (b.chrom.empty()) badBedLine(src, line, "no chromosome name");
  if (!wholeNumber(f[1], &b.start)) badBedLine(src, line, "start is not a whole number");
  if (!wholeNumber(f[2], &b.end)) badBedLine(src, line, "end is not a whole number");
  if (b.start > b.end) badBedLine(src, line, "start is greater than end");
  auto column = [&](size_t k) { return f.size() >= k ? number(f[k - 1]) : NAN; };
  b.score = column(5);
  b.signal = column(7);
  b.pvalue = column(8);
  b.qvalue = column(9);
  b.hasSummit = f.size() >= 10 && summitValue(f[9], &b.summit);
  // A failed parse leaves summit unset.
  if (!b.hasSummit) b.summit = -1;
  return b;
}

// getline's buffer, freed also when a bad line ends the run by throwing
// (tests, fuzzing).
struct LineBuffer {
  char *p = nullptr;
  size_t cap = 0;
  ~LineBuffer() { free(p); }
};

std::vector<BedInterval> readBedFile(FILE *f, const BedSource &src) {
  std::vector<BedInterval> out;
  LineBuffer b;
  uint64_t line = 0;
  ssize_t got;
  errno = 0;
  while ((got = getline(&b.p, &b.cap, f)) >= 0) {
    line++;
    size_t n = (size_t)got;
    while (n > 0 && (b.p[n - 1] == '\n' || b.p[n - 1] == '\r')) n--;
    if (isSkipped(b.p, n)) continue;
    out.push_back(parseLine(src, line, b.p, n));
  }
  // getline returns -1 at end of file, on a read error and without memory alike; errno and the
  // stream's flags tell them apart.
  if (errno == ENOMEM) outOfMemory();
  if (ferror(f) || !feof(f)) errorExit("%s %s could not be read.", src.kind, src.name);
  return out;
}
