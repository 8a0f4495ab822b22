#include "bedfile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fatal.h"

// A NUL byte would end the message where it stands: it is shown as \0.
static std::string shown(const std::string &what) {
  std::string s;
  for (char c : what) {
    if (c == '\0')
      s += "\\0";
    else
      s += c;
  }
  return s;
}

void badBedLine(const BedSource &src, uint64_t line, const std::string &what) {
  errorExit("%s %s line %llu: %s.", src.kind, src.name, (unsigned long long)line, shown(what).c_str());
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

// A line this long is no BED line: an endless or binary file is refused
// before it fills the memory.
static const size_t kLongestLine = (size_t)16 << 20;

std::vector<BedInterval> readBedFile(FILE *f, const BedSource &src) {
  std::vector<BedInterval> out;
  std::vector<char> buf((size_t)1 << 16);
  std::string line;  // the line being read, carried from block to block
  uint64_t number = 0;
  auto take = [&]() {
    number++;
    size_t n = line.size();
    while (n > 0 && line[n - 1] == '\r') n--;
    if (!isSkipped(line.data(), n)) out.push_back(parseLine(src, number, line.data(), n));
    line.clear();
  };
  errno = 0;
  for (;;) {
    size_t got = fread(buf.data(), 1, buf.size(), f);
    if (got == 0) break;
    for (size_t at = 0; at < got;) {
      const char *nl = static_cast<const char *>(memchr(buf.data() + at, '\n', got - at));
      size_t stop = nl ? (size_t)(nl - buf.data()) : got;
      line.append(buf.data() + at, stop - at);
      if (line.size() > kLongestLine)
        errorExit("%s %s line %llu is longer than 16 MB: not a BED line.", src.kind, src.name,
                  (unsigned long long)number + 1);
      if (!nl) break;
      take();
      at = stop + 1;
    }
  }
  if (errno == ENOMEM) outOfMemory();
  // A compressed file that ends early or is damaged: its last line is cut,
  // not wrong.
  if (ferror(f) && errno == EIO) errorExit("%s %s is truncated or corrupt.", src.kind, src.name);
  if (ferror(f) || !feof(f)) errorExit("%s %s could not be read.", src.kind, src.name);
  if (!line.empty()) take();
  return out;
}
