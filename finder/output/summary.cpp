/*
 * Builds the whole candidate summary in one string and writes it at the end: comment lines about
 * the run, a header line, then a tab-separated row per candidate in the order of stats.byE. Known
 * matches and notes are optional and looked up by the motif's address; where they have nothing, NA
 * fills the columns so that rows keep the header's number of fields. A column added to the header
 * therefore needs its value at the same place in the row on every branch.
 */
#include "summary.h"

#include <cmath>

#include "evaluetext.h"
#include "knownmatches.h"
#include "motifnotes.h"
#include "provenance.h"
#include "textbuf.h"

void writeSummary(FILE *f, const Input *in, const RunStats &stats, const KnownMatches *known,
                  const RunNotes *notes) {
  Provenance p = provenance(in);
  std::string s;
  appendf(s, "# %s\n# command: %s\n# seed: %s\n# background: %s\n", p.version.c_str(), p.command.c_str(),
          p.seed.c_str(), p.background.c_str());
  appendf(s, "# counted: %s\n# controls: %s\n", stats.positivesText.c_str(), stats.controlsText.c_str());
  appendf(s, "# %s (threshold, log2 odds against A/T %.4f, C/G %.4f); p is the one-sided Fisher p-value, "
          "E it times the %zu candidates unless calibrated\n", stats.methodText.c_str(), stats.background[0],
          stats.background[1], stats.cands.size());
  appendf(s, "# E basis: %s\n", basisNote(stats).c_str());
  // A negative count leaves the line out, while a count of 0 is still reported.
  if (stats.maskedBases >= 0)
    appendf(s, "# masked: %lld of the %lld bases, in low-complexity stretches (DUST and runs of one base; "
            "--no-dust keeps them)\n", (long long)stats.maskedBases, (long long)stats.bases);
  if (stats.widths.size() > 1) appendf(s, "# widths searched: %s\n", numberList(stats.widths).c_str());
  if (stats.nullRuns > 0)
    s += "# hits_heldout: the null candidates at least as extreme; controls_heldout: the null candidates pooled\n";
  s += "report_rank\tconsensus\twidth\tsites\tthreshold\thits\tcontrols_hit\tlog10_p\tE\tE_basis"
       "\tthreshold_source\thits_heldout\tcontrols_heldout\tseed_source\tgroup\trepresentative\tknown_match"
       "\tknown_name\tknown_E\tcentrality_log10_p\n";
  double least = in->evalue > 0 ? in->evalue : kDefaultEvalue;
  // The dividing line is written once, before the first candidate at or above the limit, so it
  // separates the two groups only if byE runs from the smallest E-value up. A NaN E-value also
  // triggers it, and when all candidates are significant it does not appear.
  bool cut = false;
  for (int i : stats.byE) {
    const MotifStats &c = stats.cands[(size_t)i];
    // One line between the significant candidates and the rest.
    if (!cut && !(c.log10E < log10(least))) {
      appendf(s, "# not significant below this line: E at least %g (--evalue)\n", least);
      cut = true;
    }
    // A candidate without a width of its own takes the run's.
    appendf(s, "%d\t%s\t%d\t%d\t", c.reportRank, c.motif->con, c.width > 0 ? c.width : in->width,
            c.motif->siteNum);
    if (std::isnan(c.threshold))
      s += "NA";
    else
      appendf(s, "%.3f", c.threshold);
    // For example, -0.0004 would print as "-0.000" and becomes 0, while -0.0006 prints as
    // "-0.001".
    double log10p = c.log10p > -0.0005 ? 0 : c.log10p;  // never "-0.000"
    appendf(s, "\t%lld\t%lld\t%.3f\t%s\t%s\t%s\t", (long long)c.hits, (long long)c.controlHits, log10p,
            evalueCell(c).c_str(), basisName(c.basis), stats.thresholdSource.c_str());
    // A negative count means there is no held-out figure, which differs from a count of 0.
    for (int64_t n : {c.heldHits, c.heldControlHits}) {
      if (n < 0)
        s += "NA\t";
      else
        appendf(s, "%lld\t", (long long)n);
    }
    // For candidates of a later round, the round number takes the place of the seed source.
    if (c.round > 1)
      appendf(s, "round %d\t", c.round);
    else
      appendf(s, "%s\t", seedSourceName(c.seedSource));
    appendf(s, "%d\t%s\t", c.group, c.representative ? "yes" : "no");
    // The best known match: its id, its name (NA when the file gives none)
    // and its E-value.
    const std::vector<MotifMatch> *found = known ? &matchesOf(*known, c.motif) : nullptr;
    // found is null without known motifs and empty when the candidate has no match; both give
    // three NA fields. The first match is the best one.
    if (found && !found->empty()) {
      const MotifMatrix &t = (*known->known)[(size_t)(*found)[0].target];
      std::string name = t.name.empty() ? "NA" : tableCell(t.name);
      appendf(s, "%s\t%s\t%.3g\t", tableCell(t.id).c_str(), name.c_str(), (*found)[0].evalue);
    } else {
      s += "NA\tNA\tNA\t";
    }
    const MotifNote *note = noteOf(notes, c.motif);
    // A note can exist without a counted centrality, so its flag is tested too, or the default 0
    // would be printed as a result.
    if (note && note->centred)
      appendf(s, "%.3f\n", note->centralityLog10p > -0.0005 ? 0.0 : note->centralityLog10p);
    else
      s += "NA\n";
  }
  fwrite(s.data(), 1, s.size(), f);
}
