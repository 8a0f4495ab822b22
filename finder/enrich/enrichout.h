// The enrichment test's outputs: the table of every database motif
// (--enrich-tsv), the page's table of the enriched ones, and the scan's
// summary (--scan-summary).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "enrichment.h"
#include "settings.h"

// E below this makes a motif enriched: listed on the page, matched by the
// distinct motifs.
constexpr double kEnrichedE = 0.05;

// What a test counted, for the outputs to say.
struct EnrichText {
  std::string positives;   // "the 100 held-out sequences (...)"
  std::string controls;    // "200 shuffled copies of them (...)"
  std::string background;  // the scores' order-0 background
};

// The '#' lines naming the run and what was counted, then one row per motif
// in order of E: motif_id motif_name consensus threshold_p hits total
// controls_hit controls_total log10_p E q centrality_log10_p. Write errors
// are the caller's.
void writeEnrichTsv(FILE *f, const Input *in, const std::vector<MotifMatrix> &db, const EnrichResult &r,
                    const EnrichText &text);

// The page's section: the enriched motifs best first, with their logos and,
// when centred, the plots of their best sites (plots[k] for row byE[k],
// empty strings else), and how many others were tested.
std::string enrichHtml(const std::vector<MotifMatrix> &db, const EnrichResult &r, const EnrichText &text,
                       const std::vector<std::string> &plots);

// The numbers of a log10 value as the tables write them: "%.3f", never "-0.000".
std::string log10Cell(double v);

// The scan's summary: per motif, in file order, the sequences with a site
// (a window with a p-value below the scan's cut) in the input and in the
// controls, the Fisher p and E (p times the motifs). Write errors are the
// caller's.
void writeScanSummary(FILE *f, const Input *in, const std::vector<MotifMatrix> &motifs, const EnrichResult &r,
                      const EnrichText &text);
