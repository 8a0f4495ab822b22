// The statistics of a small input, whose fifth held out would be too few to
// count on: each candidate counted in-sample, its threshold tuned, and its
// p-value calibrated against the candidates of searches of null copies of
// the input.
#pragma once
#include <vector>

#include "analysis.h"

// The statistics of the report's candidates (motifs, the reported ones
// first): each one's threshold tuned on the input against controls drawn
// from an order-4 chain fitted on it (shuffles with --shuffle-order, the
// user's controls with --control), its
// p-value calibrated by in->nullRuns searches, with the report's settings,
// of null copies of the whole input (each sequence drawn from its own
// order-4 chain blended with the input's, chainDrawnSeqs), each copy's
// candidates counted the same way against its own controls. (Shuffles that
// keep each sequence's 5-mers keep most of a motif's sites in sequences of a
// few hundred bases: the null searches then found the motif too, and a
// planted motif in 30 % of 60 sequences reached only E 2e-3.)
RunStats nullRunStats(const AnalysisSetup &s, Motif **motifs, const std::vector<Motif *> &reported);
