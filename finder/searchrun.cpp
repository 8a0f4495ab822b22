/*
 * Drives one search through its stages, each reading what earlier ones left in the shared run
 * record. The reference and fast paths choose their own routine at each stage but work on the same
 * sequences and candidate array.
 */
#include "searchrun.h"

#include <cstdio>
#include <cstdlib>

#include "bgscore.h"
#include "bgstage.h"
#include "fatal.h"
#include "scan.h"
#include "scanstage.h"
#include "seeds.h"
#include "seedstage.h"

static void progress(const Input *in, bool talk, const char *message) {
  if (talk && !in->quiet && in->local) fputs(message, in->reportOnStdout ? stderr : stdout);
}

void searchStages(const Input *in, SearchRun *run, bool reference, int threads, bool talk,
                  const std::function<void(SearchRun *)> *afterSeeds) {
  // Comes first because seeding sums these per-window scores into each motif.
  if (reference)
    wholeBgScore(run->seqs, run->bglog, in);
  else
    wholeBgScoreFast(run->seqs, run->bglog, in, threads);
  run->motifs = static_cast<Motif **>(calloc((size_t)in->mtfCand, sizeof(Motif *)));
  if (!run->motifs) errorExit("Out of memory.");
  // Seeding compares its first seed with slot 0's score, so the slots must be initialised by then.
  for (int i = 0; i < in->mtfCand; i++) initMotif(&run->motifs[i], in->width);
  // Only the reference path uses this; an entering seed swaps it with the worst candidate, so its
  // address is passed.
  initMotif(&run->mtf, in->width);
  progress(in, talk, "Find candidate motifs.\n");
  if (reference)
    findCandidateMtf(in, run->seqs, run->motifs, &run->mtf);
  else
    findCandidateMtfFast(in, run->seqs, run->motifs, threads);
  if (afterSeeds) (*afterSeeds)(run);
  progress(in, talk, "Scan all inputs using candidate motifs.\n");
  // The fast path refines each candidate right after scanning it.
  if (reference)
    scanning(run->seqs, in, run->motifs);
  else
    scanAndRefineFast(run->seqs, in, run->bglog, run->motifs, kRefinePasses, threads);
  progress(in, talk, "Refine candidate motifs.\n");
  if (reference)
    for (int pass = 0; pass < kRefinePasses; pass++) refine(in, run->motifs);
}
