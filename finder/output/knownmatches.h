// The known motifs (--known) that match the reported ones, as the MEME file
// and the HTML page show them.
#pragma once
#include <string>
#include <vector>

#include "motifcompare.h"
#include "motif.h"
#include "motifmatrix.h"

// A match is named in the MEME file when its E-value is below this.
constexpr double kNamedMatchE = 0.05;

// The matches of the motifs compared (the ones shown, or every candidate
// when the statistics were made).
struct KnownMatches {
  const std::vector<MotifMatrix> *known = nullptr;
  std::vector<const Motif *> motifs;             // the motifs compared
  std::vector<std::vector<MotifMatch>> byMotif;  // their matches, best first
};

// The matches of motif m, best first (none when it was not compared).
const std::vector<MotifMatch> &matchesOf(const KnownMatches &k, const Motif *m);

// The best match's "name(id)" (blanks as '_') when its E-value is below
// kNamedMatchE, else empty: the MEME file's alternative name of m, and the
// summary's match.
std::string knownAltName(const KnownMatches &k, const Motif *m);

// One <div> with motif m's matches: a table of name, id, E-value, p-value,
// similarity and strand (forward or reverse), and for each match the found
// motif's logo above the database motif's (on the strand matched), each
// under its caption, drawn to one column grid. Empty when --known was not
// given.
std::string knownMatchesHtml(const KnownMatches &k, const Motif *m, const std::vector<ProbColumn> &query,
                             int sites);
