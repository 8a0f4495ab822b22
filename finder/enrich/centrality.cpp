/*
 * Tallies how many best sites lie near their sequence's centre, turns the tally into a log10
 * p-value, and separately bins and draws site offsets. One list of half-widths has to serve
 * throughout: sites are counted by its indices, partial tallies are joined by the same indices,
 * and the test reads them back against it. Distances are handled doubled, so that centres falling
 * between two bases stay whole numbers.
 */
#include "centrality.h"

#include <algorithm>
#include <cmath>

#include "fisher.h"
#include "textbuf.h"

std::vector<int> centralHalfWidths(int longest) {
  std::vector<int> c{10};
  for (int64_t decade = 10; decade < 100000000; decade *= 10)
    for (int64_t k : {2, 5, 10}) {
      int64_t next = decade * k;
      // A longest of 101 gives 10, 20, 50 (2 * 50 < 101); a longest of 100 stops at 10, 20.
      if (2 * next >= longest) return c;
      c.push_back((int)next);
    }
  return c;
}

int64_t centralStarts(int len, int width, int c) {
  if (len < width) return 0;
  // |2s + width - len| <= 2c  <=>  len - width - 2c <= 2s <= len - width + 2c
  int64_t lo2 = (int64_t)len - width - 2 * (int64_t)c, hi2 = (int64_t)len - width + 2 * (int64_t)c;
  // The lower bound rounds up and the upper one down, both kept within the valid starts. With len
  // 100, width 11, c 10: 69 <= 2s <= 109, so s runs from 35 to 54, 20 starts.
  int64_t lo = lo2 <= 0 ? 0 : (lo2 + 1) / 2, hi = std::min<int64_t>(hi2 / 2, len - width);
  return hi >= lo ? hi - lo + 1 : 0;
}

// Needs len >= width, or starts would gain zero or less and spoil the shares taken from it.
void addCentralSite(CentralCounts *c, const std::vector<int> &halfWidths, int len, int width, int start) {
  if (c->central.size() != halfWidths.size()) {
    c->central.assign(halfWidths.size(), 0);
    c->centralStarts.assign(halfWidths.size(), 0);
  }
  c->sites++;
  c->starts += len - width + 1;
  for (size_t k = 0; k < halfWidths.size(); k++) {
    c->central[k] += isCentral(start, len, width, halfWidths[k]);
    c->centralStarts[k] += centralStarts(len, width, halfWidths[k]);
  }
}

void addCentralCounts(CentralCounts *a, const CentralCounts &b) {
  if (b.central.empty()) return;
  // An empty total takes its size from b; otherwise both must have been counted over the same
  // half-widths, as entries are added index by index.
  if (a->central.empty()) {
    a->central.assign(b.central.size(), 0);
    a->centralStarts.assign(b.central.size(), 0);
  }
  a->sites += b.sites;
  a->starts += b.starts;
  for (size_t k = 0; k < b.central.size(); k++) {
    a->central[k] += b.central[k];
    a->centralStarts[k] += b.centralStarts[k];
  }
}

// Terms this far (natural log) below the largest do not change the sum.
constexpr double kNegligible = -45;

double log10BinomialUpper(int64_t k, int64_t n, double p) {
  if (k <= 0) return 0;
  if (k > n || p <= 0) return -INFINITY;
  if (p >= 1) return 0;
  double lp = log(p), lq = log1p(-p);
  // ln P(X = k), then each next term from the one before.
  double t = logChoose(n, k) + (double)k * lp + (double)(n - k) * lq;
  // The sum is kept relative to its largest term, so tails too small for a double still have a
  // logarithm. For n 2, k 1, p 0.5 the terms 0.5 and 0.25 give sum 1.5 over most = ln 0.5, that is
  // 0.75.
  double most = t, sum = 1;
  for (int64_t x = k; x < n; x++) {
    t += log((double)(n - x) / (double)(x + 1)) + lp - lq;
    // A new largest term rescales the sum so far and counts as 1 itself.
    if (t > most) {
      sum = sum * exp(most - t) + 1;
      most = t;
    } else {
      sum += exp(t - most);
      if (t - most < kNegligible) break;  // past the mode the terms only fall
    }
  }
  double r = (most + log(sum)) / log(10.0);
  return r < 0 ? r : 0;
}

double centralityLog10p(const CentralCounts &c, const std::vector<int> &halfWidths, int *best) {
  if (best) *best = 0;
  if (c.sites == 0 || c.central.size() != halfWidths.size()) return 0;
  double least = INFINITY;
  for (size_t k = 0; k < halfWidths.size(); k++) {
    // The chance of a central site if every window start were equally likely, pooled over the
    // sequences with a site.
    double share = (double)c.centralStarts[k] / (double)c.starts;
    double lp = log10BinomialUpper(c.central[k], c.sites, share);
    if (lp < least) {  // the first of equal ones: the narrowest
      least = lp;
      if (best) *best = halfWidths[k];
    }
  }
  // Multiplying p by the number of half-widths is an addition in logs: -4 over three becomes about
  // -3.52.
  double r = least + log10((double)halfWidths.size());
  return r < 0 ? r : 0;
}

CentralHistogram centralHistogram(const std::vector<int64_t> &twiceOffsets, int half) {
  CentralHistogram h;
  int bins = (half + kCentralBin - 1) / kCentralBin;
  if (bins < 1) bins = 1;
  h.lowest = -bins * kCentralBin;
  h.count.assign((size_t)(2 * bins), 0);
  for (int64_t d : twiceOffsets) {
    // floor(d / 2 / kCentralBin), from the lowest edge
    int64_t b = (int64_t)std::floor((double)d / (2.0 * kCentralBin)) + bins;
    // Sites beyond the edges are counted in the end bins, so none is lost.
    b = std::max<int64_t>(0, std::min<int64_t>(b, 2 * bins - 1));
    h.count[(size_t)b]++;
  }
  return h;
}

std::string centralitySvg(const CentralHistogram &h) {
  const double kBarW = 4, kHeight = 50;
  // Starting at 1 keeps the bar heights from dividing by zero when every bin is empty.
  int64_t most = 1;
  for (int64_t n : h.count) most = std::max(most, n);
  double width = kBarW * (double)h.count.size();
  std::string s;
  appendf(s, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"centrality\" width=\"%.0f\" height=\"%.0f\" "
          "viewBox=\"0 0 %.0f %.0f\">", width + 2, kHeight + 14, width + 2, kHeight + 14);
  appendf(s, "<title>best sites by distance from the centre, %d-base bins, %d to %d</title>", kCentralBin,
          h.lowest, h.lowest + kCentralBin * (int)h.count.size());
  for (size_t b = 0; b < h.count.size(); b++) {
    double bar = kHeight * (double)h.count[b] / (double)most;
    appendf(s, "<rect x=\"%.0f\" y=\"%.3f\" width=\"%.1f\" height=\"%.3f\" fill=\"#555555\"/>",
            1 + kBarW * (double)b, kHeight - bar, kBarW - 0.5, bar);
  }
  // There are as many bins on each side of zero, so the middle of the plot is the centre.
  appendf(s, "<line x1=\"%.1f\" y1=\"0\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#d62839\"/>", 1 + width / 2,
          1 + width / 2, kHeight);
  appendf(s, "<text x=\"1\" y=\"%.0f\" font-size=\"9\">%d</text><text x=\"%.0f\" y=\"%.0f\" font-size=\"9\" "
          "text-anchor=\"end\">+%d</text>", kHeight + 11, h.lowest, width + 1, kHeight + 11,
          h.lowest + kCentralBin * (int)h.count.size());
  s += "</svg>";
  return s;
}
