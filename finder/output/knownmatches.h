// The known motifs (--known) that match the reported ones, as the MEME file
// and the HTML page show them.
#pragma once
#include <string>
#include <vector>

#include "motifcompare.h"
#include "motifmatrix.h"

// A match is named in the MEME file when its E-value is below this.
constexpr double kNamedMatchE = 0.05;

struct KnownMatches {
  const std::vector<MotifMatrix> *known = nullptr;
  std::vector<std::vector<MotifMatch>> byMotif;  // per reported motif, best first
};

// The MEME file's alternative name of reported motif r (from 0): the best
// match's "name(id)", blanks as '_', when its E-value is below kNamedMatchE;
// else empty.
std::string knownAltName(const KnownMatches &k, size_t r);

// One <div> with reported motif r's matches: a table of name, id, E-value,
// p-value, similarity and strand, and for each match the motif's logo and the
// known motif's (on the strand matched) drawn to one column grid. Empty when
// --known was not given.
std::string knownMatchesHtml(const KnownMatches &k, size_t r, const std::vector<ProbColumn> &query,
                             int sites);
