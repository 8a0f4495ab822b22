// One search over a set of sequences: the record its stages share, so that
// the same search can run on the whole input (the report) and again on a
// part of it or on a null copy of it (the statistics).
#pragma once
#include <functional>

#include "encoding.h"
#include "motif.h"
#include "settings.h"

// The sequences searched in file order, the background log-probabilities
// (a Markov table of 340 cells, zero-filled), the candidate array (mtfCand
// motifs, ascending score, index 0 the worst) and the scratch motif of the
// seed stage.
struct SearchRun {
  Seq *seqs = nullptr;
  double bglog[kMarkovCells] = {};
  Motif **motifs = nullptr;
  Motif *mtf = nullptr;
};

// Runs the stages after the input on run->seqs with run->bglog: window
// scores, candidate motifs, seeds, scanning and kRefinePasses refinement
// passes. reference: the straightforward one-thread stages, else the fast
// ones on `threads` threads. talk: the progress messages of each stage
// (standard output, standard error with -o -; none with in->quiet; only with
// in->local).
// afterSeeds, when given, runs once the seeds are in the candidate array,
// before the scan.
void searchStages(const Input *in, SearchRun *run, bool reference, int threads, bool talk,
                  const std::function<void(SearchRun *)> *afterSeeds = nullptr);
