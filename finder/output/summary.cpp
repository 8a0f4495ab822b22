#include "summary.h"

#include <cmath>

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
  appendf(s, "# a sequence has a site when its best window, either strand, scores at least the motif's "
          "lowest reported site (threshold, log2 odds against A/T %.4f, C/G %.4f); E is the one-sided "
          "Fisher p-value times the %zu candidates\n", stats.background[0], stats.background[1],
          stats.cands.size());
  s += "report_rank\tconsensus\twidth\tsites\tthreshold\thits\tcontrols_hit\tlog10_p\tE\tgroup\trepresentative"
       "\tknown_match\tknown_name\tknown_E\tcentrality_log10_p\n";
  for (int i : stats.byE) {
    const MotifStats &c = stats.cands[(size_t)i];
    appendf(s, "%d\t%s\t%d\t%d\t", c.reportRank, c.motif->con, in->width, c.motif->siteNum);
    if (std::isnan(c.threshold))
      s += "NA";
    else
      appendf(s, "%.3f", c.threshold);
    double log10p = c.log10p > -0.0005 ? 0 : c.log10p;  // never "-0.000"
    appendf(s, "\t%lld\t%lld\t%.3f\t%s\t%d\t%s\t", (long long)c.hits, (long long)c.controlHits,
            log10p, scientific(c.log10E).c_str(), c.group, c.representative ? "yes" : "no");
    // The best known match: its id, its name (NA when the file gives none)
    // and its E-value.
    const std::vector<MotifMatch> *found = known ? &matchesOf(*known, c.motif) : nullptr;
    if (found && !found->empty()) {
      const MotifMatrix &t = (*known->known)[(size_t)(*found)[0].target];
      std::string name = t.name.empty() ? "NA" : tableCell(t.name);
      appendf(s, "%s\t%s\t%.3g\t", tableCell(t.id).c_str(), name.c_str(), (*found)[0].evalue);
    } else {
      s += "NA\tNA\tNA\t";
    }
    const MotifNote *note = noteOf(notes, c.motif);
    if (note && note->centred)
      appendf(s, "%.3f\n", note->centralityLog10p > -0.0005 ? 0.0 : note->centralityLog10p);
    else
      s += "NA\n";
  }
  fwrite(s.data(), 1, s.size(), f);
}
