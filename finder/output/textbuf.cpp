/*
 * Builds output text in strings: scientific and numberList format through appendf, while
 * htmlEscape and tableCell replace characters one at a time.
 */
#include "textbuf.h"

#include <cstdarg>
#include <cmath>
#include <cstdio>

void appendf(std::string &s, const char *fmt, ...) {
  char small[256];
  va_list ap, again;
  va_start(ap, fmt);
  // The first vsnprintf uses up ap, so formatting long text again needs this copy.
  va_copy(again, ap);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n >= (int)sizeof small) {
    size_t at = s.size();
    // One byte more for the terminating NUL, cut off again below.
    s.resize(at + (size_t)n + 1);
    vsnprintf(&s[at], (size_t)n + 1, fmt, again);
    s.resize(at + (size_t)n);
  } else if (n > 0) {
    s.append(small, (size_t)n);
  }
  va_end(again);
}

std::string scientific(double log10x) {
  // Floor keeps the mantissa at 1 or more for negative logs: -4.3 gives e = -5 and 10^0.7, so
  // 5.01e-05.
  double e = floor(log10x);
  double mantissa = pow(10.0, log10x - e);
  // Rounded to two decimals the mantissa may reach 10: 9.996e-5 is 1.00e-04.
  if (mantissa >= 9.995) {
    mantissa /= 10;
    e += 1;
  }
  std::string s;
  appendf(s, "%.2fe%c%02d", mantissa, e < 0 ? '-' : '+', (int)fabs(e));
  return s;
}

std::string htmlEscape(const char *text) {
  std::string s;
  for (const char *p = text; *p; p++) {
    switch (*p) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&#39;"; break;
      default: s += (unsigned char)*p < 32 || *p == 127 ? ' ' : *p;
    }
  }
  return s;
}

std::string tableCell(std::string text) {
  // Without the cast, UTF-8 bytes would be blanked where char is signed.
  for (char &c : text)
    if ((unsigned char)c < 32 || c == 127) c = ' ';
  return text;
}

std::string numberList(const std::vector<int> &numbers) {
  std::string s;
  for (size_t k = 0; k < numbers.size(); k++) appendf(s, "%s%d", k ? ", " : "", numbers[k]);
  return s;
}
