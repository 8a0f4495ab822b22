#include "widths.h"

#include <algorithm>
#include <cmath>

#include "cmdline.h"
#include "settings.h"

const char kWidthMessage[] = "Wrong motif width input.";

std::string widthDetail(const char *text) {
  return "-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or "
         "8-20:2; got " + shellQuoted(text) + ".";
}

// A run of decimal digits at *p, its value at most `most` (longer runs are
// refused, not wrapped). Advances *p past it.
static bool readNumber(const char **p, int most, int *v) {
  const char *s = *p;
  long n = 0;
  while (*s >= '0' && *s <= '9') {
    n = n * 10 + (*s - '0');
    if (n > most) return false;
    s++;
  }
  if (s == *p) return false;
  *p = s;
  *v = (int)n;
  return true;
}

static bool isWidth(int w) { return w >= kMinWidth && w <= kMaxWidth; }

bool parseWidths(const char *text, std::vector<int> *widths) {
  std::vector<int> got;
  const char *p = text;
  // Numbers above this cannot be a width or a useful step: refused whole.
  const int most = 1000;
  for (;;) {
    int lo, hi, step = 1;
    if (!readNumber(&p, most, &lo) || !isWidth(lo)) return false;
    hi = lo;
    if (*p == '-') {
      p++;
      if (!readNumber(&p, most, &hi) || !isWidth(hi) || hi < lo) return false;
      if (*p == ':') {
        p++;
        if (!readNumber(&p, most, &step) || step < 1) return false;
      }
    }
    for (int w = lo; w <= hi; w += step) got.push_back(w);
    if (*p == '\0') break;
    if (*p != ',') return false;
    p++;
  }
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  *widths = got;
  return true;
}

const std::vector<int> &defaultAnalysisWidths() {
  static const std::vector<int> kWidths = {8, 10, 12, 16, 20};
  return kWidths;
}

std::string widthList(const std::vector<int> &widths) {
  std::string s;
  for (size_t k = 0; k < widths.size(); k++) s += (k ? ", " : "") + std::to_string(widths[k]);
  return s;
}
