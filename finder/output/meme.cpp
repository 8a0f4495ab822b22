#include "meme.h"

#include "columns.h"
#include "knownmatches.h"

void writeMeme(FILE *f, const Input *in, const std::vector<Motif *> &reported,
               const double *bglog, const KnownMatches *known) {
  std::array<double, 4> bg = backgroundFreqs(bglog);
  fputs("MEME version 4\n\nALPHABET= ACGT\n\nstrands: + -\n\n", f);
  fprintf(f, "Background letter frequencies\nA %.6f C %.6f G %.6f T %.6f\n\n", bg[0], bg[1], bg[2],
          bg[3]);
  for (size_t r = 0; r < reported.size(); r++) {
    Motif *m = reported[r];
    std::string alt = known ? knownAltName(*known, r) : "";
    if (alt.empty()) alt = tableDegenerate(m, in, false);
    fprintf(f, "MOTIF %zu-%s %s\n", r + 1, m->con, alt.c_str());
    fprintf(f, "letter-probability matrix: alength= 4 w= %d nsites= %d E= 0\n", in->width,
            m->siteNum);
    for (const std::array<double, 4> &row : columnProbs(m, in, true))
      fprintf(f, " %.6f  %.6f  %.6f  %.6f\n", row[0], row[1], row[2], row[3]);
    fputc('\n', f);
  }
}
