/*
 * Prints the motifs straight to the stream in one pass, header first and then one block each.
 * Width and settings of a block come from motifSettings and not from the run's input, so motifs of
 * different widths can share a file. The consensus strings must be filled beforehand, since they
 * form the motif ids.
 */
#include "meme.h"

#include <cmath>

#include "columns.h"
#include "evaluetext.h"
#include "knownmatches.h"
#include "provenance.h"
#include "textbuf.h"

void writeMeme(FILE *f, const Input *in, const std::vector<Motif *> &shown, const RunStats *stats,
               const double *bglog, const KnownMatches *known) {
  std::array<double, 4> bg = backgroundFreqs(bglog);
  Provenance p = provenance(in);
  // A comment line between the version and the alphabet: readers of the
  // format pass over it.
  fprintf(f, "MEME version 4\n\n# %s\n", provenanceLine(p).c_str());
  if (stats) {
    fprintf(f, "# %s\n", basisNote(*stats).c_str());
    const MotifStats *first = shown.empty() ? nullptr : statsOf(stats, shown[0]);
    double least = in->evalue > 0 ? in->evalue : kDefaultEvalue;
    // Compared as logarithms, so a log10E of -400, whose E-value would underflow a double, still
    // works; a limit of 0.05 is about -1.30. A NaN counts as not significant.
    if (!in->allCandidates && first && !(first->log10E < log10(least)))
      fprintf(f, "# No motif has an E-value below %g: the most significant one is shown, not significant.\n",
              least);
  }
  fputs("\nALPHABET= ACGT\n\nstrands: + -\n\n", f);
  fprintf(f, "Background letter frequencies (from %s)\nA %.6f C %.6f G %.6f T %.6f\n\n",
          p.background.c_str(), bg[0], bg[1], bg[2], bg[3]);
  for (size_t r = 0; r < shown.size(); r++) {
    Motif *m = shown[r];
    const MotifStats *s = statsOf(stats, m);
    Input at = motifSettings(in, stats, m);
    std::string alt = known ? knownAltName(*known, m) : "";
    // Reached both without known motifs and when the best match is not below its limit.
    if (alt.empty()) alt = tableDegenerate(m, &at, false);
    fprintf(f, "MOTIF %zu-%s %s\n", r + 1, m->con, alt.c_str());
    fprintf(f, "letter-probability matrix: alength= 4 w= %d nsites= %d E= %s\n", at.width,
            m->siteNum, s ? evalueCell(*s).c_str() : "0");
    for (const std::array<double, 4> &row : columnProbs(m, &at, true))
      fprintf(f, " %.6f  %.6f  %.6f  %.6f\n", row[0], row[1], row[2], row[3]);
    fputc('\n', f);
  }
}
