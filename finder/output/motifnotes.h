// What the known-motif enrichment and the centrality add to the outputs of
// a run: per motif its centrality and the enriched known motif it matches,
// and the page's section of the enriched known motifs.
#pragma once
#include <string>
#include <vector>

#include "motif.h"

struct MotifNote {
  const Motif *motif = nullptr;
  bool centred = false;         // the centrality was counted
  double centralityLog10p = 0;  // when centred
  int halfWidth = 0;            // the central window's half-width chosen
  std::string plot;             // <svg> of its best sites around the centre, or empty
  std::string enrichedMatch;    // "name (id)" of the enriched known motif it matches, or empty
};

struct RunNotes {
  bool centred = false;        // the input is centred: every motif has a centrality
  bool enrich = false;         // --enrich: the distinct motifs name their enriched match
  std::vector<MotifNote> motifs;
  std::string enrichSection;   // the page's section, empty without --enrich
};

// The note of motif m, or null.
inline const MotifNote *noteOf(const RunNotes *n, const Motif *m) {
  if (n)
    for (const MotifNote &x : n->motifs)
      if (x.motif == m) return &x;
  return nullptr;
}
