#include "html.h"

#include <cmath>

#include "encoding.h"
#include "columns.h"
#include "knownmatches.h"
#include "logo.h"
#include "report.h"
#include "textbuf.h"

static const double kMapWidth = 600;  // pixels of the longest sequence

static const char kStyle[] =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "td,th{padding:2px 8px;text-align:left}"
    "table.probs td,table.probs th{text-align:right;font-family:monospace}"
    "table.settings th{font-weight:normal;color:#555}"
    "section.motif{border-top:2px solid #ccc;margin-top:1.5em}"
    "figure{display:inline-block;margin:0 2em 0 0}"
    ".con{font-family:monospace}";

static void settings(std::string &s, const Input *in, size_t reported, const double *bglog) {
  std::array<double, 4> bg = backgroundFreqs(bglog);
  double pm = 0;
  for (int b = 0; b < 4; b++) pm += exp(bglog[b]) * exp(bglog[b]);
  const char *source = in->bgSource == kBgFromModelFile      ? "background model file"
                       : in->bgSource == kBgFromSequenceFile ? "background sequence file"
                                                             : "input sequences";
  s += "<h2>Run</h2>\n<table class=\"settings\">\n";
  appendf(s, "<tr><th>Input file</th><td>%s</td></tr>\n",
      htmlEscape(in->seqFileName ? in->seqFileName : "").c_str());
  appendf(s, "<tr><th>Sequences read</th><td>%d</td></tr>\n", in->seqNum);
  appendf(s, "<tr><th>Motif width</th><td>%d</td></tr>\n", in->width);
  appendf(s, "<tr><th>Top sequences (seeds)</th><td>%d</td></tr>\n", in->topSeq);
  appendf(s, "<tr><th>Sequences to confirm</th><td>%d</td></tr>\n", in->confirmSeq);
  appendf(s, "<tr><th>Candidate motifs</th><td>%d</td></tr>\n", in->mtfCand);
  appendf(s, "<tr><th>Motifs reported</th><td>%zu</td></tr>\n", reported);
  if (in->expBases > 0)
    appendf(s, "<tr><th>Expected bases per site</th><td>%g</td></tr>\n", in->expBases);
  appendf(s, "<tr><th>Background</th><td>Markov order %d, from the %s</td></tr>\n", in->bgOrder, source);
  appendf(s, "<tr><th>Base frequencies</th><td>A %.4f, C %.4f, G %.4f, T %.4f</td></tr>\n", bg[0], bg[1],
      bg[2], bg[3]);
  appendf(s, "<tr><th>Threshold</th><td class=\"threshold\">Pm %.4f, minimum match %d/%d</td></tr>\n",
      pm, in->minMatch, in->width);
  s += "</table>\n";
}

static void probTable(std::string &s, Motif *m, const Input *in) {
  std::vector<std::array<double, 4>> p = columnProbs(m, in, false);
  s += "<table class=\"probs\">\n<tr><th>#</th><th>A</th><th>C</th><th>G</th><th>T</th>"
       "<th>Con</th><th>rCon</th><th>Deg</th><th>rDeg</th></tr>\n";
  for (int i = 0; i < in->width; i++) {
    appendf(s, "<tr><td>%d</td>", i + 1);
    for (int b = 0; b < 4; b++) appendf(s, "<td>%.2f</td>", p[i][b] * 100);
    int base, set;
    columnLetters(m->cells[i], -100, &base, &set);
    appendf(s, "<td>%c</td><td>%c</td><td>%c</td><td>%c</td></tr>\n", kLetter[base], kLetter[3 - base],
        kDegenerate[set], kRevDegenerate[set]);
  }
  s += "</table>\n";
}

// One row per sequence that holds a site, in the order of the site list;
// forward sites above the line, reverse-strand sites below it.
static void siteMap(std::string &s, const Motif *m, int width, int longest) {
  s += "<table class=\"map\">\n<tr><th>Sequence</th><th>Length</th>"
       "<th>Sites (above the line: + strand; below: &minus; strand)</th></tr>\n";
  double scale = kMapWidth / (longest > 0 ? longest : 1);
  double siteW = width * scale < 2 ? 2 : width * scale;
  for (const Align *a = m->head; a;) {
    const Seq *seq = a->seq;
    std::string name = htmlEscape(seq->name[0] == '>' ? seq->name + 1 : seq->name);
    appendf(s, "<tr><td>%s</td><td>%d</td><td>", name.c_str(), seq->len);
    appendf(s, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"track\" width=\"%.0f\" height=\"28\">"
           "<line x1=\"0\" y1=\"14\" x2=\"%.3f\" y2=\"14\" stroke=\"#888888\"/>",
        kMapWidth + 2, seq->len * scale);
    for (; a && a->seq == seq; a = a->next) {
      bool fwd;
      int start = siteStart(a, width, &fwd);
      appendf(s, "<rect class=\"site %s\" x=\"%.3f\" y=\"%d\" width=\"%.3f\" height=\"10\" fill=\"%s\">"
             "<title>%s %c %d</title></rect>",
          fwd ? "fwd" : "rev", (start - 1) * scale, fwd ? 3 : 15, siteW, fwd ? "#255c99" : "#d62839",
          name.c_str(), fwd ? '+' : '-', start);
    }
    s += "</svg></td></tr>\n";
  }
  s += "</table>\n";
}

void writeHtml(FILE *f, const Input *in, const std::vector<Motif *> &reported, const Seq *seqs,
               const double *bglog, const KnownMatches *known) {
  int longest = 0;
  for (const Seq *q = seqs; q; q = q->next)
    if (q->len > longest) longest = q->len;
  std::string s;
  s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<title>Tolvex motifs</title>\n<style>";
  s += kStyle;
  s += "</style>\n</head>\n<body>\n<h1>Tolvex motifs</h1>\n";
  settings(s, in, reported.size(), bglog);
  for (size_t r = 0; r < reported.size(); r++) {
    Motif *m = reported[r];
    appendf(s, "<section class=\"motif\">\n<h2>Motif %zu</h2>\n", r + 1);
    appendf(s, "<p>Score %.3f; Sites %d; Consensus <span class=\"con\">%s</span> "
           "(reverse complement <span class=\"con\">%s</span>); degenerate <span class=\"con\">%s"
           "</span> (<span class=\"con\">%s</span>)</p>\n",
        m->score, m->siteNum, m->con, m->rcon, tableDegenerate(m, in, false).c_str(),
        tableDegenerate(m, in, true).c_str());
    std::vector<std::array<double, 4>> p = columnProbs(m, in, true);
    s += "<figure>\n" + logoSvg(p, m->siteNum, false) + "<figcaption>Forward strand</figcaption></figure>\n";
    s += "<figure>\n" + logoSvg(reverseComplement(p), m->siteNum, false) +
         "<figcaption>Reverse complement</figcaption></figure>\n";
    if (known) s += knownMatchesHtml(*known, r, p, m->siteNum);
    probTable(s, m, in);
    s += "<h3>Sites</h3>\n";
    siteMap(s, m, in->width, longest);
    s += "</section>\n";
  }
  s += "</body>\n</html>\n";
  fwrite(s.data(), 1, s.size(), f);
}
