#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "columns.h"
#include "encoding.h"
#include "finder_testutil.h"
#include "html.h"
#include "logo.h"
#include "readinput.h"
#include "report.h"

namespace {

// Letter heights and order of a logo column, worked by hand.
TEST(LogoColumn, HeightsByHand) {
  struct Case {
    std::array<double, 4> f;
    int sites;
    double bits;                // 2 - (H + 3 / (2 ln 2 n)), at least 0
    std::array<int, 4> order;   // bottom to top
  };
  const double e10 = 3 / (2 * std::log(2.0) * 10);  // 0.216404
  const Case cases[] = {
      // A pure column: H = 0.
      {{0, 0, 1, 0}, 10, 2 - e10, {0, 1, 3, 2}},
      // Half A, half T: H = 1; A and T tie, A first from the bottom.
      {{0.5, 0, 0, 0.5}, 10, 1 - e10, {1, 2, 0, 3}},
      // 0.7, 0.1, 0.1, 0.1: H = 1.356780.
      {{0.1, 0.1, 0.7, 0.1}, 10, 2 - 1.3567796494470395 - e10, {0, 1, 3, 2}},
      // Even column: H = 2, below 0 after the correction, drawn flat.
      {{0.25, 0.25, 0.25, 0.25}, 10, 0, {0, 1, 2, 3}},
      // One site: the correction alone (2.164) exceeds 2 bits; every letter
      // is flat, so the order is A, C, G, T.
      {{0, 1, 0, 0}, 1, 0, {0, 1, 2, 3}},
      // No site at all.
      {{0, 1, 0, 0}, 0, 0, {0, 1, 2, 3}},
  };
  for (const Case &c : cases) {
    LogoColumn col = logoColumn(c.f, c.sites);
    EXPECT_NEAR(col.bits, c.bits, 1e-12) << c.f[0] << " " << c.sites;
    for (int b = 0; b < 4; b++) EXPECT_NEAR(col.height[b], c.f[b] * c.bits, 1e-12);
    EXPECT_EQ(col.order, c.order) << c.f[0] << " " << c.sites;
  }
}

TEST(LogoSvg, OneColumnGroupOfFourLettersPerPosition) {
  std::vector<std::array<double, 4>> p = {{1, 0, 0, 0}, {0.25, 0.25, 0.25, 0.25}, {0, 0, 0.5, 0.5}};
  std::string svg = logoSvg(p, 20, false);
  size_t groups = 0, letters = 0;
  for (size_t at = 0; (at = svg.find("<g class=\"column\"", at)) != std::string::npos; at++) groups++;
  for (size_t at = 0; (at = svg.find("class=\"letter ", at)) != std::string::npos; at++) letters++;
  EXPECT_EQ(groups, 3u);
  EXPECT_EQ(letters, 12u);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_EQ(logoSvg(p, 20, true).rfind("<?xml ", 0), 0u);
}

TEST(HtmlEscape, MarkupQuotesAndControls) {
  EXPECT_EQ(htmlEscape("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
  EXPECT_EQ(htmlEscape("x\ty\x01z\x7f"), "x y z ");
  EXPECT_EQ(htmlEscape(""), "");
  EXPECT_EQ(htmlEscape("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");  // bytes above 127 kept
}

TEST(ReverseComplement, ReversesColumnsAndSwapsBases) {
  std::vector<std::array<double, 4>> p = {{0.1, 0.2, 0.3, 0.4}, {0.5, 0.25, 0.125, 0.125}};
  std::vector<std::array<double, 4>> r = reverseComplement(p);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (std::array<double, 4>{0.125, 0.125, 0.25, 0.5}));
  EXPECT_EQ(r[1], (std::array<double, 4>{0.4, 0.3, 0.2, 0.1}));
}

TEST(BackgroundFreqs, ScaledToOne) {
  double bg[kMarkovCells] = {};
  const double p[4] = {0.3, 0.2, 0.2, 0.31};  // a hand-made row summing to 1.01
  for (int b = 0; b < 4; b++) bg[b] = std::log(p[b]);
  std::array<double, 4> f = backgroundFreqs(bg);
  for (int b = 0; b < 4; b++) EXPECT_NEAR(f[b], p[b] / 1.01, 1e-15);
}

// The page's settings and site map, from a run read as the program reads it.
struct PageRun {
  Input in = defaultInput();
  InputFiles files{};
  Capture report;
  SeqOwner seqs;
  double bg[kMarkovCells] = {};
  Motifs made;

  // Reads text (and a model file or background sequences, when given) and
  // makes one motif whose one site is window 0 of the first sequence.
  std::string page(const std::string &text, const std::string *model,
                   const std::string *bgSeqs) {
    in.width = 4;
    files.seqFile = textStream(text);
    if (model) files.bgFreqFile = textStream(*model);
    if (bgSeqs) files.bgSeqFile = textStream(*bgSeqs);
    readInputFiles(&in, &files, report.f, bg, &seqs.head, 1);
    Motif *m = made.make(in.width);
    addAlign(seqs.head, 1, seqs.head->fwd, 0, m);
    addSegment(m, seqs.head->fwd, in.width, 0, +1);
    motifInfo(m, &in);
    getConsensus(in.width, m);
    Capture html;
    writeHtml(html.f, &in, {m}, nullptr, seqs.head, bg);
    return html.text();
  }
};

TEST(HtmlPage, BackgroundLineNamesWhereTheModelCameFrom) {
  const double even[4] = {0.25, 0.25, 0.25, 0.25};
  const std::string model = modelText(even), bgSeqs = ">b\nACGTACGTAC\n";
  const std::string fa = ">s\nACGTACGTAAAC\n";
  EXPECT_NE(PageRun().page(fa, &model, nullptr).find("Markov order 3, from the background model file"),
            std::string::npos);
  EXPECT_NE(PageRun().page(fa, nullptr, &bgSeqs).find("from the background sequence file"),
            std::string::npos);
  EXPECT_NE(PageRun().page(fa, nullptr, nullptr).find("from the input sequences"), std::string::npos);
}

// A long sequence name is written whole, and the length cell after it stays.
TEST(HtmlPage, LongNamesAreNotCut) {
  std::string name(700, 'n');
  name += "END";
  std::string page = PageRun().page(">" + name + "\nACGTACGTAAAC\n", nullptr, nullptr);
  EXPECT_NE(page.find("<tr><td>" + name + "</td><td>12</td>"), std::string::npos);
  EXPECT_NE(page.find("<title>" + name + ": forward strand, from base 1</title>"), std::string::npos);
}

}  // namespace
