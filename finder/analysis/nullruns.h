// The statistics of a small input, whose fifth held out would be too few to
// count on: each candidate counted in-sample, its threshold tuned, and its
// p-value calibrated against the candidates of searches of null copies of
// the input.
#pragma once
#include <vector>

#include "analysis.h"

// Null copies of the input keep the counts of every word of this many
// letters.
constexpr int kNullCopyOrder = 5;

// The statistics of the report's candidates (motifs, the reported ones
// first): each one's threshold tuned on the input against controls drawn
// from an order-4 chain fitted on it (shuffles with --shuffle-order, the
// user's controls with --control), its
// p-value calibrated by in->nullRuns searches, with the report's settings,
// of copies of the whole input shuffled keeping its 5-mers, each copy's
// candidates counted the same way against its own controls.
RunStats nullRunStats(const AnalysisSetup &s, Motif **motifs, const std::vector<Motif *> &reported);
