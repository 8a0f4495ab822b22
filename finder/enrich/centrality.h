// Whether a motif's best sites sit at the centre of centred sequences (peak
// windows around their summits): the number of best sites within c bases of
// the centre, against the share of window positions that lie there, as a
// one-sided binomial test; c is the most telling of a few half-widths, and
// the p-value pays for the choice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Half-widths tried: 10, 20, 50, 100, 200, 500, ... while the central window
// (2c) is shorter than the longest sequence (10 alone for short ones).
std::vector<int> centralHalfWidths(int longest);

// Window starts s (0..len - width) whose window's centre lies within c bases
// of the sequence's centre: |(s + (width - 1) / 2) - (len - 1) / 2| <= c.
int64_t centralStarts(int len, int width, int c);

// Whether the window starting at s is central for c, by the same rule.
inline bool isCentral(int start, int len, int width, int c) {
  int64_t d = 2 * (int64_t)start + width - len;  // twice the centres' distance
  return (d < 0 ? -d : d) <= 2 * (int64_t)c;
}

// The counts of one motif's best sites: for each half-width of centralHalfWidths,
// the sites within it and the window starts within it summed over the
// sequences with a site, and all their window starts.
struct CentralCounts {
  int64_t sites = 0;
  int64_t starts = 0;
  std::vector<int64_t> central, centralStarts;  // one per half-width
};

// Adds one sequence's best site (start s of a window of `width`) to c.
void addCentralSite(CentralCounts *c, const std::vector<int> &halfWidths, int len, int width, int start);

// Adds b's counts to a's.
void addCentralCounts(CentralCounts *a, const CentralCounts &b);

// log10 P(X >= k) for X binomial (n, p); 0 when k is 0.
double log10BinomialUpper(int64_t k, int64_t n, double p);

// The centrality p-value: the smallest binomial tail over the half-widths,
// times their number, at most 1 (log10, 0 without sites). *best gets the
// half-width chosen (0 without sites).
double centralityLog10p(const CentralCounts &c, const std::vector<int> &halfWidths, int *best = nullptr);

// Best-site positions relative to the centre, in bins of kCentralBin bases.
constexpr int kCentralBin = 10;
struct CentralHistogram {
  int lowest = 0;              // the first bin's lower edge, in bases from the centre
  std::vector<int64_t> count;  // sites a bin
};

// The histogram of sites at `offsets` (twice a site centre's distance from
// its sequence's centre, negative before it) over +-half bases.
CentralHistogram centralHistogram(const std::vector<int64_t> &twiceOffsets, int half);

// A small <svg> bar plot of the histogram, the centre marked.
std::string centralitySvg(const CentralHistogram &h);
