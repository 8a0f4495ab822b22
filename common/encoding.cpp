#include "encoding.h"

#include <cstring>
#include <sys/time.h>

int32_t idum = 0;

int mystrlen(char *line) {
  long i = (long)strlen(line) - 1;
  // The index is signed so that an empty line, or one of control characters only, ends at -1 and
  // gives length 0.
  while (i >= 0 && isTrimByte((unsigned char)line[i])) {
    line[i] = '\0';
    i--;
  }
  return (int)(i + 1);
}

uint8_t drawBase() { return drawBaseFrom(&idum); }

namespace {
struct DrawThresholds;
}  // namespace
static const DrawThresholds &drawThresholds();
static inline uint8_t baseOf(const DrawThresholds &t, int32_t s);

// The value drand returns, then the base of its quarter.
uint8_t drawBaseFrom(int32_t *state) {
  drandFrom(state);
  return baseOf(drawThresholds(), *state);
}

void seqatoi(char *text, uint8_t *codes, int64_t n, int strand) {
  for (int64_t i = 0; i < n; i++) {
    uint8_t c = kBaseCode.code[(unsigned char)text[i]];
    if (c == 4) {
      c = drawBase();
      text[i] = kLetter[c];
    }
    if (strand == 1)
      codes[i] = c;
    else
      codes[n - 1 - i] = (uint8_t)(3 - c);
  }
}

void seqatoi5(const char *text, uint8_t *codes, int64_t n, int strand) {
  for (int64_t i = 0; i < n; i++) {
    uint8_t c = kBaseCode.code[(unsigned char)text[i]];
    if (strand == 0)
      codes[n - 1 - i] = c == 4 ? 4 : (uint8_t)(3 - c);
    else
      codes[i] = c;
  }
}

// Counts words ending at each position, with the given radix and block starts.
static void countWords(const uint8_t *codes, int64_t n, int64_t *table, int radix,
                       const int *start) {
  // The newest base is the lowest digit: with radix 4, codes 0, 2, 3 count in cell 20 + 16*0 + 4*2
  // + 3 = 31.
  for (int64_t i = 0; i < n; i++) {
    int b0 = codes[i];
    table[start[0] + b0]++;
    if (i >= 1) {
      int b1 = codes[i - 1];
      table[start[1] + radix * b1 + b0]++;
      if (i >= 2) {
        int b2 = codes[i - 2];
        table[start[2] + radix * radix * b2 + radix * b1 + b0]++;
        if (i >= 3) {
          int b3 = codes[i - 3];
          table[start[3] + radix * radix * radix * b3 + radix * radix * b2 + radix * b1 + b0]++;
        }
      }
    }
  }
}

void countSeq(const uint8_t *codes, int64_t n, int64_t *table) {
  countWords(codes, n, table, 4, kBlockStart);
}

void countSeq5(const uint8_t *codes, int64_t n, int64_t *table) {
  countWords(codes, n, table, 5, kFiveBlockStart);
}

double drand() { return drandFrom(&idum); }

double drandFrom(int32_t *state) {
  int32_t s = *state;
  int32_t k = s / 127773;
  s = 16807 * (s - 127773 * k) - 2836 * k;
  if (s < 0) s += 2147483647;
  *state = s;
  return s * 4.656612875245797e-10;
}

namespace {
// Draw order A, T, G, C: A below 0.25, T below 0.5, G below 0.75, else C,
// each threshold strict. The states whose drand value (the state times the
// constant of drandFrom) reaches 0.25, 0.5 and 0.75 start at these: the
// product only grows with the state, so the least such state decides each
// comparison, without a branch that the random draws would mispredict.
struct DrawThresholds {
  int32_t at[3];
  DrawThresholds() {
    const double bound[3] = {0.25, 0.5, 0.75};
    for (int j = 0; j < 3; j++) {
      int32_t lo = 1, hi = 2147483646;  // the least state whose value is >= bound
      while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (mid * 4.656612875245797e-10 < bound[j])
          lo = mid + 1;
        else
          hi = mid;
      }
      at[j] = lo;
    }
  }
};
}  // namespace

// Worked out on first use, also when that is during another file's start-up.
static const DrawThresholds &drawThresholds() {
  static const DrawThresholds t;
  return t;
}

// The base of the drand value of state s.
static inline uint8_t baseOf(const DrawThresholds &t, int32_t s) {
  static const uint8_t kByQuarter[4] = {0, 3, 2, 1};
  int q = (s >= t.at[0]) + (s >= t.at[1]) + (s >= t.at[2]);
  return kByQuarter[q];
}

// 16807^k times s modulo 2^31 - 1 for s below 2^31 and a multiplier below
// 2^31: the 62-bit product folded twice.
static inline uint64_t mulMod(uint64_t s, uint64_t a) {
  uint64_t x = s * a;
  x = (x & 0x7FFFFFFF) + (x >> 31);
  x = (x & 0x7FFFFFFF) + (x >> 31);
  return x >= 2147483647 ? x - 2147483647 : x;
}

void drawBasesFrom(int32_t *state, uint8_t *codes, size_t n) {
  size_t i = 0;
  if (n >= 8) {
    // Four streams a step of 16807^4: each state one multiplication from
    // the one four draws before, so the four do not wait on each other.
    const DrawThresholds &t = drawThresholds();
    const uint64_t a4 = (uint64_t)randAfter(1, 4);
    uint64_t s[4];
    s[0] = (uint64_t)randAfter(*state, 1);
    for (int j = 1; j < 4; j++) s[j] = mulMod(s[j - 1], 16807);
    for (; i + 4 <= n; i += 4)
      for (int j = 0; j < 4; j++) {
        codes[i + j] = baseOf(t, (int32_t)s[j]);
        s[j] = mulMod(s[j], a4);
      }
    *state = randAfter(*state, i);
  }
  for (; i < n; i++) codes[i] = drawBaseFrom(state);
}

// Schrage's steps compute 16807 * state mod 2^31 - 1 exactly, so powers of
// the multiplier, taken in 64 bits, jump ahead to the same state.
int32_t randAfter(int32_t state, uint64_t steps) {
  const uint64_t m = 2147483647;
  uint64_t result = (uint64_t)state, base = 16807;
  for (; steps; steps >>= 1) {
    if (steps & 1) result = result * base % m;
    base = base * base % m;
  }
  return (int32_t)result;
}

void initRand() {
  struct timeval tv;
  do {
    gettimeofday(&tv, nullptr);
  } while (tv.tv_usec == 0);
  idum = (int32_t)tv.tv_usec;
}
