/*
 * Builds the HTML report in one string and writes it with a single call. writeHtml sets the order:
 * distinct motifs, enrichment section, run settings, then a section per shown motif with logos,
 * probabilities and site map. The helpers append to the same string, so each must close the tags
 * it opens. Motifs can differ in width, so each is read through its own motifSettings copy, while
 * the settings table uses the run's record. Statistics, known matches and notes may each be null,
 * and their parts are then left out.
 */
#include "html.h"

#include <algorithm>
#include <cmath>

#include "encoding.h"
#include "columns.h"
#include "evaluetext.h"
#include "knownmatches.h"
#include "logo.h"
#include "motifnotes.h"
#include "provenance.h"
#include "report.h"
#include "textbuf.h"

static const double kMapWidth = 600;  // pixels of the longest sequence

// Embedded in the page so that it needs no separate style file. The class names must match those
// in the markup appended below and, for svg.logo, those made by logoSvg.
static const char kStyle[] =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "td,th{padding:2px 8px;text-align:left}"
    "table.probs td,table.probs th{text-align:right;font-family:monospace}"
    "table.settings th{font-weight:normal;color:#555}"
    "section.motif{border-top:2px solid #ccc;margin-top:1.5em}"
    "figure{display:inline-block;vertical-align:top;max-width:100%;margin:0 2em .5em 0}"
    // A wide logo (a long motif, or one aligned with a known motif) shrinks
    // to the page instead of running off it; its viewBox keeps its shape.
    "figure svg.logo{display:block;max-width:100%;height:auto}"
    "figcaption{font-size:90%;color:#555;margin-bottom:2px}"
    "div.aligned{margin:.5em 0 1em}"
    "div.aligned p{margin:.2em 0}"
    ".evalue{white-space:nowrap}"
    ".con{font-family:monospace}"
    "table.distinct td{vertical-align:middle}"
    "table.distinct svg.logo{height:60px;width:auto}"
    "table.distinct tr.cut td{border-top:2px solid #d62839;color:#d62839;font-style:italic}"
    "table.enriched td{vertical-align:middle}"
    "table.enriched svg.logo{height:60px;width:auto}"
    ".legend svg{vertical-align:middle;margin:0 .3em 0 1em}";

// Adds the table of run settings. A genome file name marks a --peaks run, which changes the label
// of the input row and adds the genome and window rows. stats may be null and serves only to list
// several motif widths.
static void settings(std::string &s, const Input *in, size_t reported, const double *bglog,
                     const RunStats *stats) {
  std::array<double, 4> bg = backgroundFreqs(bglog);
  double pm = 0;
  // Pm is the sum of the squared base probabilities, the chance that two independent background
  // bases agree. With all four at 0.25 it is 4 * 0.0625 = 0.25.
  for (int b = 0; b < 4; b++) pm += exp(bglog[b]) * exp(bglog[b]);
  Provenance p = provenance(in);
  s += "<h2>Run</h2>\n<table class=\"settings\">\n";
  appendf(s, "<tr><th>Program</th><td>%s</td></tr>\n", htmlEscape(p.version.c_str()).c_str());
  appendf(s, "<tr><th>Command line</th><td class=\"con\">%s</td></tr>\n", htmlEscape(p.command.c_str()).c_str());
  appendf(s, "<tr><th>Random seed</th><td>%s</td></tr>\n", htmlEscape(p.seed.c_str()).c_str());
  // A null file name is shown as an empty cell, since htmlEscape is given a string in either case.
  appendf(s, "<tr><th>%s</th><td>%s</td></tr>\n", in->genomeFileName ? "Peak file" : "Input file",
      htmlEscape(in->seqFileName ? in->seqFileName : "").c_str());
  if (in->genomeFileName) {
    appendf(s, "<tr><th>Genome</th><td>%s</td></tr>\n", htmlEscape(in->genomeFileName).c_str());
    if (in->peakSize > 0)
      appendf(s, "<tr><th>Window (--size)</th><td>%d bases around each summit</td></tr>\n", in->peakSize);
    else
      s += "<tr><th>Window (--size)</th><td>0: each peak's interval whole</td></tr>\n";
  }
  appendf(s, "<tr><th>Sequences read</th><td>%d</td></tr>\n", in->seqNum);
  // With several widths searched, in->width is only that of the text report's search, so the row
  // lists them all and says which one it is.
  if (stats && stats->widths.size() > 1)
    appendf(s, "<tr><th>Motif widths</th><td>%s (the text report's search: %d)</td></tr>\n",
            numberList(stats->widths).c_str(), in->width);
  else
    appendf(s, "<tr><th>Motif width</th><td>%d</td></tr>\n", in->width);
  appendf(s, "<tr><th>Top sequences (seeds)</th><td>%d</td></tr>\n", in->topSeq);
  appendf(s, "<tr><th>Sequences to confirm</th><td>%d</td></tr>\n", in->confirmSeq);
  appendf(s, "<tr><th>Candidate motifs</th><td>%d</td></tr>\n", in->mtfCand);
  appendf(s, "<tr><th>Motifs reported</th><td>%zu</td></tr>\n", reported);
  if (in->expBases > 0)
    appendf(s, "<tr><th>Expected bases per site</th><td>%g</td></tr>\n", in->expBases);
  appendf(s, "<tr><th>Background</th><td>%s</td></tr>\n", htmlEscape(p.background.c_str()).c_str());
  appendf(s, "<tr><th>Base frequencies</th><td>A %.4f, C %.4f, G %.4f, T %.4f</td></tr>\n", bg[0], bg[1],
      bg[2], bg[3]);
  appendf(s, "<tr><th>Threshold</th><td class=\"threshold\">Pm %.4f, minimum match %d/%d</td></tr>\n",
      pm, in->minMatch, in->width);
  s += "</table>\n";
}

static void probTable(std::string &s, Motif *m, const Input *in) {
  // Left unscaled to agree with the text report's table, so a printed row need not add up to
  // exactly 100. This call also recomputes the logs in m->cells and therefore has to come before
  // the columnLetters calls in the loop.
  std::vector<std::array<double, 4>> p = columnProbs(m, in, false);
  s += "<table class=\"probs\">\n<tr><th>#</th><th>A</th><th>C</th><th>G</th><th>T</th>"
       "<th>Con</th><th>rCon</th><th>Deg</th><th>rDeg</th></tr>\n";
  for (int i = 0; i < in->width; i++) {
    appendf(s, "<tr><td>%d</td>", i + 1);
    for (int b = 0; b < 4; b++) appendf(s, "<td>%.2f</td>", p[i][b] * 100);
    int base, set;
    columnLetters(m->cells[i], -100, &base, &set);
    // The complement of base is 3 - base, as the letters are indexed A, C, G, T.
    appendf(s, "<td>%c</td><td>%c</td><td>%c</td><td>%c</td></tr>\n", kLetter[base], kLetter[3 - base],
        kDegenerate[set], kRevDegenerate[set]);
  }
  s += "</table>\n";
}

// One row per sequence that holds a site, in the order of the site list;
// forward sites above the line, reverse-strand sites below it.
static void siteMap(std::string &s, const Motif *m, int width, int longest) {
  s += "<table class=\"map\">\n<tr><th>Sequence</th><th>Length</th>"
       "<th>Sites (above the line: forward strand; below: reverse strand)</th></tr>\n";
  // Pixels per base, the same for every row so that lengths can be compared. With a longest
  // sequence of 300 bases the scale is 2, and a site starting at base 51 is drawn at x = (51 - 1)
  // * 2 = 100. A longest length of 0 is replaced by 1 to avoid dividing by zero.
  double scale = kMapWidth / (longest > 0 ? longest : 1);
  // Sites are at least 2 pixels wide so that they stay visible: at 6000 bases the scale is 0.1,
  // and a site of width 10 would be 1 pixel. The track is 2 pixels wider than the map, which
  // leaves room for such a box at the right end.
  double siteW = width * scale < 2 ? 2 : width * scale;
  // No step in the loop header: the inner loop moves a past the sites of this sequence, and it
  // takes at least one, so the outer loop always advances. Sites of one sequence must be adjacent
  // in the list, or the sequence would get more than one row.
  for (const Align *a = m->head; a;) {
    const Seq *seq = a->seq;
    // Drops the FASTA '>' if the name still has it. The name is escaped once and used again in the
    // tooltips of the sites.
    std::string name = htmlEscape(seq->name[0] == '>' ? seq->name + 1 : seq->name);
    appendf(s, "<tr><td>%s</td><td>%d</td><td>", name.c_str(), seq->len);
    appendf(s, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"track\" width=\"%.0f\" height=\"28\">"
           "<line x1=\"0\" y1=\"14\" x2=\"%.3f\" y2=\"14\" stroke=\"#888888\"/>",
        kMapWidth + 2, seq->len * scale);
    for (; a && a->seq == seq; a = a->next) {
      bool fwd;
      int start = siteStart(a, width, &fwd);
      // Bases count from 1 and pixels from 0, hence start - 1. Boxes are 10 high with the line at
      // y = 14: forward ones cover 3 to 13, reverse ones 15 to 25, so overlapping sites on
      // opposite strands do not hide each other.
      appendf(s, "<rect class=\"site %s\" x=\"%.3f\" y=\"%d\" width=\"%.3f\" height=\"10\" fill=\"%s\">"
             "<title>%s: %s strand, from base %d</title></rect>",
          fwd ? "fwd" : "rev", (start - 1) * scale, fwd ? 3 : 15, siteW, fwd ? "#255c99" : "#d62839",
          name.c_str(), fwd ? "forward" : "reverse", start);
    }
    s += "</svg></td></tr>\n";
  }
  s += "</table>\n";
}

// What the site map's colours mean, once above the motifs.
static void legend(std::string &s) {
  s += "<p class=\"legend\">Site maps:"
       "<svg width=\"14\" height=\"10\"><rect width=\"14\" height=\"10\" fill=\"#255c99\"/></svg>"
       "a site on the forward strand (above the line)"
       "<svg width=\"14\" height=\"10\"><rect width=\"14\" height=\"10\" fill=\"#d62839\"/></svg>"
       "a site on the reverse strand (below the line)</p>\n";
}

// One row per distinct motif, the most significant first: its
// representative's logo and numbers, and the report ranks of its members.
static void distinctTable(std::string &s, const Input *in, const RunStats &st, const KnownMatches *known,
                          const RunNotes *notes) {
  s += "<h2>Distinct motifs</h2>\n";
  // One sentence for the reader of the page, with what the E-values rest
  // on; how the counts are made is told in the manual page and the
  // method's notes.
  appendf(s, "<p class=\"explain\">Each row is one motif (similar candidates merged), with how many of %s "
         "hold a site of it against how many of %s; its E-value is the number of the %zu candidates "
         "expected to show so large a difference by chance, so the smaller the E-value, the stronger "
         "the motif; %s.</p>\n",
      htmlEscape(st.positivesText.c_str()).c_str(), htmlEscape(st.controlsText.c_str()).c_str(),
      st.cands.size(), htmlEscape(basisNote(st).c_str()).c_str());
  s += "<table class=\"distinct\">\n<tr><th>#</th><th>Logo</th><th>Consensus</th><th>E-value</th>"
       "<th>Sequences with a site</th><th>Controls with a site</th><th>Members (report ranks)</th>";
  if (known) s += "<th>Best known match</th>";
  if (notes && notes->enrich) s += "<th>Enriched known motif</th>";
  if (notes && notes->centred) s += "<th>Best sites around the centre</th><th>Centrality</th>";
  s += "</tr>\n";
  // Must equal the number of header cells above, because the dividing row spans them all: 7 fixed
  // columns, up to 11 with known matches, enrichment and centrality. A new column needs its
  // header, its cell and its count here.
  int columns = 7 + (known ? 1 : 0) + (notes && notes->enrich ? 1 : 0) + (notes && notes->centred ? 2 : 0);
  // An in->evalue of zero or less selects the default threshold.
  double least = in->evalue > 0 ? in->evalue : kDefaultEvalue;
  bool cut = false;
  for (int i : st.byE) {
    const MotifStats &r = st.cands[(size_t)i];
    // One row per group: the other candidates appear only as ranks in the members column. The
    // dividing row is placed at the first representative that is not below the threshold, so an
    // E-value equal to it falls under the line. The flag cut keeps it to one row, and it is absent
    // when every motif is significant.
    if (!r.representative) continue;
    // One row between the significant motifs and the rest.
    if (!cut && !(r.log10E < log10(least))) {
      appendf(s, "<tr class=\"cut\"><td colspan=\"%d\">Not significant below this line: E-value at least %g "
              "(--evalue)</td></tr>\n", columns, least);
      cut = true;
    }
    // Collects the report ranks of all candidates in this group, the representative included, and
    // sorts them because st.cands need not be in rank order; the cell then reads, for example, "1,
    // 4, 9".
    std::vector<int> members;
    for (const MotifStats &c : st.cands)
      if (c.group == r.group) members.push_back(c.reportRank);
    std::sort(members.begin(), members.end());
    std::string list;
    for (size_t k = 0; k < members.size(); k++) appendf(list, "%s%d", k ? ", " : "", members[k]);
    // With a hold-out, the counts the E-value rests on are the held-out ones.
    bool held = r.basis == kBasisHoldout;
    int64_t hits = held ? r.heldHits : r.hits, controlHits = held ? r.heldControlHits : r.controlHits;
    // 45 hits among 60 sequences give 75.0%; a total of zero gives 0 instead of a division by
    // zero.
    double share = st.positives ? 100.0 * (double)hits / (double)st.positives : 0;
    double controlShare = st.controls ? 100.0 * (double)controlHits / (double)st.controls : 0;
    // The first column is the group number, which a motif's own section repeats as "distinct
    // motif", so readers can go from one to the other.
    appendf(s, "<tr class=\"group\" data-group=\"%d\"><td>%d</td><td>", r.group, r.group);
    Input at = motifSettings(in, &st, r.motif);
    s += logoSvg(columnProbs(r.motif, &at, true), r.motif->siteNum, false);
    appendf(s, "</td><td class=\"con\">%s</td><td class=\"evalue\">%s</td>"
           "<td>%.1f%% (%lld of %lld)</td><td>%.1f%% (%lld of %lld)</td><td>%s</td>",
        r.motif->con, htmlEscape(evalueWithBasis(r, st).c_str()).c_str(), share, (long long)hits, (long long)st.positives,
        controlShare, (long long)controlHits, (long long)st.controls, list.c_str());
    if (known) {
      // The first entry is shown as the best match, so this relies on matchesOf listing the best
      // one first. target is an index into the list of known motifs.
      const std::vector<MotifMatch> &found = matchesOf(*known, r.motif);
      std::string match = found.empty() ? "none" : motifLabel((*known->known)[(size_t)found[0].target]);
      s += "<td>" + htmlEscape(match.c_str());
      if (!found.empty()) appendf(s, ", <span class=\"evalue\">E %.3g</span>", found[0].evalue);
      s += "</td>";
    }
    // A motif can be without a note. The cells then get "none", an empty plot or "NA", but are
    // still written, so the row keeps as many cells as the header. The plot is inserted unescaped
    // because it is markup, unlike the name of the enriched match.
    const MotifNote *note = noteOf(notes, r.motif);
    if (notes && notes->enrich)
      s += "<td class=\"enriched-match\">" +
           htmlEscape(note && !note->enrichedMatch.empty() ? note->enrichedMatch.c_str() : "none") + "</td>";
    if (notes && notes->centred)
      s += "<td>" + (note ? note->plot : std::string()) + "</td><td class=\"centrality\">" +
           (note && note->centred ? "p " + scientific(note->centralityLog10p) : std::string("NA")) + "</td>";
    s += "</tr>\n";
  }
  s += "</table>\n";
}

void writeHtml(FILE *f, const Input *in, const std::vector<Motif *> &shown, const RunStats *stats,
               const Seq *seqs, const double *bglog, const KnownMatches *known, const RunNotes *notes) {
  // Measured over all sequences, not only those with sites, so the site maps of all motifs share
  // one scale.
  int longest = 0;
  for (const Seq *q = seqs; q; q = q->next)
    if (q->len > longest) longest = q->len;
  std::string s;
  s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<title>Tolvex motifs</title>\n<style>";
  s += kStyle;
  s += "</style>\n</head>\n<body>\n<h1>Tolvex motifs</h1>\n";
  if (stats) distinctTable(s, in, *stats, known, notes);
  if (notes) s += notes->enrichSection;
  settings(s, in, shown.size(), bglog, stats);
  if (in->distinct && stats)
    s += "<p>The motifs below are the distinct motifs, the most significant first.</p>\n";
  legend(s);
  for (size_t r = 0; r < shown.size(); r++) {
    Motif *m = shown[r];
    // Everything that reads columns or sites of this motif below takes its width from this copy;
    // using in->width instead would misread a motif found at another width.
    Input at = motifSettings(in, stats, m);
    appendf(s, "<section class=\"motif\">\n<h2>Motif %zu</h2>\n", r + 1);
    appendf(s, "<p>Score %.3f; Sites %d; Consensus <span class=\"con\">%s</span> "
           "(reverse complement <span class=\"con\">%s</span>); degenerate <span class=\"con\">%s"
           "</span> (<span class=\"con\">%s</span>)</p>\n",
        m->score, m->siteNum, m->con, m->rcon, tableDegenerate(m, &at, false).c_str(),
        tableDegenerate(m, &at, true).c_str());
    // The paragraph is left out for a motif without statistics. *stats is used inside, so statsOf
    // has to return null when stats is null.
    if (const MotifStats *st = statsOf(stats, m))
      appendf(s, "<p class=\"significance\">E-value <span class=\"evalue\">%s</span>; report rank %d; "
             "distinct motif %d%s</p>\n",
          htmlEscape(evalueWithBasis(*st, *stats).c_str()).c_str(), st->reportRank, st->group,
          st->representative ? " (its representative)" : "");
    // Scaled to sum to 1 here, unlike the columns of the probability table. Both logos and the
    // known-match section work from this one copy.
    std::vector<std::array<double, 4>> p = columnProbs(m, &at, true);
    s += "<figure>\n<figcaption>Forward strand</figcaption>\n" + logoSvg(p, m->siteNum, false) + "</figure>\n";
    s += "<figure>\n<figcaption>Reverse complement</figcaption>\n" + logoSvg(reverseComplement(p), m->siteNum, false) +
         "</figure>\n";
    if (const MotifNote *note = noteOf(notes, m))
      if (note->centred)
        s += "<figure>\n<figcaption>Best sites around the centre: centrality p " +
             scientific(note->centralityLog10p) + "</figcaption>\n" + note->plot + "</figure>\n";
    if (known) s += knownMatchesHtml(*known, m, p, m->siteNum);
    probTable(s, m, &at);
    s += "<h3>Sites</h3>\n";
    siteMap(s, m, at.width, longest);
    s += "</section>\n";
  }
  s += "</body>\n</html>\n";
  // The result is not tested here: writeExtraOutputs finishes the file right after this call and
  // ends the run if it could not be written completely.
  fwrite(s.data(), 1, s.size(), f);
}
