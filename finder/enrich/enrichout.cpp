/*
 * Turns an EnrichResult into text: two tab-separated tables and an HTML section. Each of the three
 * builds its whole output in one string; the tables are then written with a single fwrite, while
 * the HTML is returned. The rows name motifs by index, so the motif vector passed in must be the
 * one the counts were made from, in the same order. The full table and the page follow byE, the
 * scan summary follows rows.
 */
#include "enrichout.h"

#include <cmath>

#include "logo.h"
#include "provenance.h"
#include "textbuf.h"

// Database matrices are probabilities, not counted sites: their logos take
// no small-sample correction worth the name.
constexpr int kLogoSites = 1 << 20;

// Fits log10 p-values, which are at most 0: -0.0004 would print as -0.000 and is written 0.000,
// and so is every value above 0.
std::string log10Cell(double v) {
  std::string s;
  appendf(s, "%.3f", v > -0.0005 ? 0.0 : v);
  return s;
}

// Shared by both tables, so their provenance lines stay alike; the column names must come after
// these and the '#' line each caller adds.
static void headLines(std::string &s, const Input *in, const EnrichText &text) {
  Provenance p = provenance(in);
  appendf(s, "# %s\n# command: %s\n# seed: %s\n# background: %s\n", p.version.c_str(), p.command.c_str(),
          p.seed.c_str(), text.background.c_str());
  appendf(s, "# counted: %s\n# controls: %s\n", text.positives.c_str(), text.controls.c_str());
}

// Keeps one significant digit, enough for the present levels: 0.001 becomes 1e-03. A level such as
// 2.5e-4 would lose its second digit.
static std::string levelText(double p) {
  std::string s;
  appendf(s, "%.0e", p);
  return s;
}

void writeEnrichTsv(FILE *f, const Input *in, const std::vector<MotifMatrix> &db, const EnrichResult &r,
                    const EnrichText &text) {
  const std::vector<double> &levels = enrichLevels();
  std::string s;
  headLines(s, in, text);
  appendf(s, "# a sequence has a site when its best window, either strand, has a site p-value below "
          "threshold_p, chosen per motif among %s to %s %s; E is the one-sided Fisher p-value times the "
          "%zu database motifs, q the Benjamini-Hochberg q-value; centrality_log10_p: ",
          levelText(levels.front()).c_str(), levelText(levels.back()).c_str(),
          r.split ? "on the other sequences and their controls"
                  : "on these sequences, the p-value times the number of levels",
          db.size());
  s += r.centred ? "the best sites within the central window, binomial, Bonferroni for "
                                    "the window's choice\n"
                                  : "NA, the sequences are not centred\n";
  s += "motif_id\tmotif_name\tconsensus\tthreshold_p\thits\ttotal\tcontrols_hit\tcontrols_total\tlog10_p\tE\tq"
       "\tcentrality_log10_p\n";
  for (int k : r.byE) {
    const EnrichRow &row = r.rows[(size_t)k];
    const MotifMatrix &m = db[(size_t)row.motif];
    // Empty names become NA so that the column stays filled. The strings behind these c_str()
    // calls may be temporaries, which live until appendf returns.
    appendf(s, "%s\t%s\t%s\t%s\t%lld\t%lld\t%lld\t%lld\t%s\t%s\t%s\t%s\n", tableCell(m.id).c_str(),
            m.name.empty() ? "NA" : tableCell(m.name).c_str(), consensusOf(m).c_str(),
            levelText(levels[(size_t)row.level]).c_str(), (long long)row.hits, (long long)row.total,
            (long long)row.controlHits, (long long)row.controlTotal, log10Cell(row.log10p).c_str(),
            scientific(row.log10E).c_str(), scientific(row.log10q).c_str(),
            row.centred ? log10Cell(row.centralityLog10p).c_str() : "NA");
  }
  fwrite(s.data(), 1, s.size(), f);
}

std::string enrichHtml(const std::vector<MotifMatrix> &db, const EnrichResult &r, const EnrichText &text,
                       const std::vector<std::string> &plots) {
  const std::vector<double> &levels = enrichLevels();
  // Compared as logs, since an E like 1e-400 would underflow to 0 as a double; 0.05 becomes about
  // -1.301.
  double cut = log10(kEnrichedE);
  size_t enriched = 0;
  // byE is sorted by the same log10E, so the rows counted here are exactly its first ones, and the
  // table loop can simply run k from 0 up to enriched.
  for (int k : r.byE)
    if (r.rows[(size_t)k].log10E < cut) enriched++;
  bool centred = r.centred;
  std::string s = "<h2>Known motifs enriched</h2>\n";
  appendf(s, "<p>Each of the %zu database motifs was counted in %s against %s: a sequence has a site when "
          "its best window on either strand has a site p-value below the motif's threshold, chosen among "
          "%s to %s %s. E is the one-sided Fisher exact p-value times the %zu motifs; motifs with E below "
          "%.2g are listed, the most enriched first.%s</p>\n",
          db.size(), htmlEscape(text.positives.c_str()).c_str(), htmlEscape(text.controls.c_str()).c_str(),
          levelText(levels.front()).c_str(), levelText(levels.back()).c_str(),
          r.split ? "on the other sequences" : "on the same sequences (the p-value pays for the choice)",
          db.size(), kEnrichedE,
          centred ? " The plot shows where the best sites lie, in 10-base bins around the centre of the "
                    "sequences; centrality is the binomial p-value of the best sites in the central window."
                  : "");
  // With nothing enriched the table is left out, and only the closing sentence reports the motifs
  // tested.
  if (enriched) {
    s += "<table class=\"enriched\">\n<tr><th>#</th><th>Logo</th><th>Motif</th><th>Consensus</th>"
         "<th>E-value</th><th>q-value</th><th>Sequences with a site</th><th>Controls with a site</th>"
         "<th>Site p below</th>";
    // These two headings must match the two cells each row adds when centred, or the columns
    // shift.
    s += centred ? "<th>Best sites around the centre</th><th>Centrality</th></tr>\n" : "</tr>\n";
    for (size_t k = 0; k < enriched; k++) {
      const EnrichRow &row = r.rows[(size_t)r.byE[k]];
      const MotifMatrix &m = db[(size_t)row.motif];
      std::string label = m.name.empty() ? m.id : m.name + " (" + m.id + ")";
      // A total of 0 shows 0.0% instead of dividing by zero; 30 hits of 120 show 25.0%.
      double share = row.total ? 100.0 * (double)row.hits / (double)row.total : 0;
      double cshare = row.controlTotal ? 100.0 * (double)row.controlHits / (double)row.controlTotal : 0;
      appendf(s, "<tr class=\"known\"><td>%zu</td><td>", k + 1);
      s += logoSvg(m.cols, kLogoSites, false);
      appendf(s, "</td><td>%s</td><td class=\"con\">%s</td><td class=\"evalue\">%s</td><td>%s</td>"
              "<td>%.1f%% (%lld of %lld)</td><td>%.1f%% (%lld of %lld)</td><td>%s</td>",
              htmlEscape(label.c_str()).c_str(), consensusOf(m).c_str(), scientific(row.log10E).c_str(),
              scientific(row.log10q).c_str(), share, (long long)row.hits, (long long)row.total, cshare,
              (long long)row.controlHits, (long long)row.controlTotal,
              levelText(levels[(size_t)row.level]).c_str());
      // plots goes by rank in byE, not by database index; a vector shorter than the table leaves
      // the cell empty.
      if (centred)
        appendf(s, "<td>%s</td><td class=\"centrality\">p %s (&plusmn;%d bases)</td>",
                k < plots.size() ? plots[k].c_str() : "", scientific(row.centralityLog10p).c_str(),
                row.halfWidth);
      s += "</tr>\n";
    }
    s += "</table>\n";
  }
  // enriched never exceeds the number of rows, so the unsigned difference cannot wrap: 10 rows
  // with 1 enriched read as 1 motif and 9 others.
  appendf(s, "<p>%zu database motif%s enriched; %zu other%s not (E %.2g or more).</p>\n", enriched,
          enriched == 1 ? "" : "s", r.rows.size() - enriched, r.rows.size() - enriched == 1 ? "" : "s",
          kEnrichedE);
  return s;
}

void writeScanSummary(FILE *f, const Input *in, const std::vector<MotifMatrix> &motifs, const EnrichResult &r,
                      const EnrichText &text) {
  std::string s;
  headLines(s, in, text);
  // One cut holds for every motif here, so the table has no threshold column, unlike the full one.
  appendf(s, "# a sequence has a site when a window, either strand, has a p-value below %g (the scan's "
          "cut); E is the one-sided Fisher p-value times the %zu motifs\n", in->scanP, motifs.size());
  s += "motif_id\tmotif_name\tconsensus\thits\ttotal\tcontrols_hit\tcontrols_total\tlog10_p\tE\n";
  for (const EnrichRow &row : r.rows) {
    const MotifMatrix &m = motifs[(size_t)row.motif];
    appendf(s, "%s\t%s\t%s\t%lld\t%lld\t%lld\t%lld\t%s\t%s\n", tableCell(m.id).c_str(),
            m.name.empty() ? "NA" : tableCell(m.name).c_str(), consensusOf(m).c_str(), (long long)row.hits,
            (long long)row.total, (long long)row.controlHits, (long long)row.controlTotal,
            log10Cell(row.log10p).c_str(), scientific(row.log10E).c_str());
  }
  fwrite(s.data(), 1, s.size(), f);
}
