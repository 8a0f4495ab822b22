/*
 * Turns columns of base probabilities into a sequence logo in SVG text. For each column logoColumn
 * computes the information content, splits it among the bases and sorts them by height, and
 * logoSvg then stacks the letter outlines upwards from the 0-bit line in that order. The site
 * count matters only through the small-sample correction, which lowers every column of a logo by
 * the same number of bits before clipping at 0.
 */
#include "logo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "encoding.h"
#include "textbuf.h"

// Letter outlines in a 100 x 100 box, each touching all four sides but C
// (whose opening leaves its right side short), so a letter's drawn height is
// exactly its box's.
static const char *const kGlyph[4] = {
    "M0 100L38 0H62L100 100H77L68.5 76H31.5L23 100ZM37.5 58H62.5L50 24Z",
    "M90.958 21.321A50 50 0 1 0 90.958 78.679L75.394 67.781A31 31 0 1 1 75.394 32.219Z",
    "M90.958 21.321A50 50 0 1 0 100 50H54V64H77.659A31 31 0 1 1 75.394 32.219Z",
    "M0 0H100V18H59V100H41V18H0Z",
};
static const char *const kColour[4] = {"#109648", "#255c99", "#f29e1f", "#d62839"};

// Geometry, in pixels.
static const double kColumn = 36, kBit = 60, kLeft = 44, kTop = 12, kBottom = 28, kRight = 8;

double smallSampleCorrection(int sites) {
  // An infinite correction drives bits to minus infinity, which logoColumn clips to 0, so a motif
  // without sites gets a flat logo and no division by zero.
  if (sites < 1) return INFINITY;
  return 3.0 / (2.0 * log(2.0) * sites);
}

LogoColumn logoColumn(const std::array<double, 4> &f, int sites) {
  LogoColumn c;
  double h = 0;
  // Zero probabilities are skipped because 0 * log2(0) would evaluate to NaN and spoil the whole
  // sum; their limit contribution is 0.
  for (double x : f)
    if (x > 0) h -= x * log2(x);
  // A column that is all A from 20 sites has h = 0 and a correction of about 0.108, hence about
  // 1.892 bits, all of it given to A.
  double bits = 2 - (h + smallSampleCorrection(sites));
  c.bits = bits > 0 ? bits : 0;
  for (int b = 0; b < 4; b++) {
    c.height[b] = f[b] * c.bits;
    c.order[b] = b;
  }
  // Stability keeps bases of equal height in code order, so the same input always draws the same
  // stack.
  std::stable_sort(c.order.begin(), c.order.end(),
                   [&](int a, int b) { return c.height[a] < c.height[b]; });
  return c;
}

std::string logoSvg(const std::vector<std::array<double, 4>> &p, int sites, bool standalone,
                    const std::string &desc) {
  double width = kLeft + kColumn * (double)p.size() + kRight;
  // Two bits is the most a four-letter column can hold, so the plot area never needs more than 2 *
  // kBit.
  double height = kTop + 2 * kBit + kBottom;
  double base = kTop + 2 * kBit;  // the 0-bit line
  std::string s;
  if (standalone) s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  appendf(s, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"logo\" width=\"%.0f\" height=\"%.0f\""
         " viewBox=\"0 0 %.0f %.0f\">\n", width, height, width, height);
  if (!desc.empty()) s += "<desc>" + htmlEscape(desc.c_str()) + "</desc>\n";
  appendf(s, "<rect width=\"%.0f\" height=\"%.0f\" fill=\"#ffffff\"/>\n", width, height);
  // Axis of 2 bits, ticks at 0, 1 and 2.
  appendf(s, "<line class=\"yaxis\" x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#000000\"/>\n",
      kLeft - 4, kTop, kLeft - 4, base);
  for (int t = 0; t <= 2; t++) {
    double y = base - t * kBit;
    appendf(s, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#000000\"/>\n", kLeft - 8, y,
        kLeft - 4, y);
    appendf(s, "<text x=\"%.0f\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"10\""
           " text-anchor=\"end\">%.0f</text>\n", kLeft - 10, y + 3.5, (double)t);
  }
  appendf(s, "<text transform=\"translate(12 %.0f) rotate(-90)\" font-family=\"sans-serif\""
         " font-size=\"10\" text-anchor=\"middle\">bits</text>\n", kTop + kBit);
  for (size_t i = 0; i < p.size(); i++) {
    LogoColumn c = logoColumn(p[i], sites);
    double x = kLeft + kColumn * (double)i;
    appendf(s, "<g class=\"column\" data-bits=\"%.6f\">\n", c.bits);
    double bottom = base;
    for (int b : c.order) {
      double h = c.height[b] * kBit;
      // SVG's y axis points down, so subtracting h gives the letter's top edge, where the glyph
      // box has its origin. That edge is then the baseline of the next letter, which makes the
      // order of the loop matter.
      bottom -= h;
      // matrix(sx 0 0 sy x y) maps the 100 x 100 glyph box onto the slot.
      s += "<path class=\"letter ";
      s += kLetter[b];
      s += "\" fill-rule=\"evenodd\" fill=\"";
      s += kColour[b];
      // The glyph is scaled to 32 of the column's 36 pixels and moved 2 to the right, leaving a
      // gap on both sides. A letter worth 1 bit is 60 pixels high, a vertical scale of 0.6.
      appendf(s, "\" transform=\"matrix(%.5f 0 0 %.5f %.3f %.3f)\" d=\"", (kColumn - 4) / 100, h / 100, x + 2,
          bottom);
      s += kGlyph[b];
      s += "\"/>\n";
    }
    s += "</g>\n";
    appendf(s, "<text x=\"%.0f\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"10\""
           " text-anchor=\"middle\">%.0f</text>\n", x + kColumn / 2, base + 14, (double)(i + 1));
  }
  s += "</svg>\n";
  return s;
}
