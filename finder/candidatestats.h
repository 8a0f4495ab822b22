// The motif statistics of a run, made once the report is written: every
// candidate counted against controls, ordered by significance and grouped
// into distinct motifs.
#pragma once
#include <vector>

#include "motifstats.h"
#include "readinput.h"

// Shuffled controls at most: past this many, copies are made of positives
// spread evenly over the set.
constexpr int kMaxShuffledControls = 20000;

// Streams of the shuffles when --seed is not given: a fixed seed, so that
// two runs give the same significance.
constexpr uint64_t kDefaultShuffleSeed = 1;

// The statistics of the seeded candidates, the report's motifs (reported,
// in report order) first. The positives are the held-out
// sequences when held is not null, else the first confirmSeq of seqs; the
// controls are `controls` when not null, else shuffles of the positives.
// Fills the consensus strings of the candidates the report left out (from
// their last evaluation, as the report fills its own). Needs the letters
// kept (in->keepLetters).
RunStats makeRunStats(const Input *in, Motif **motifs, const std::vector<Motif *> &reported,
                      const Seq *seqs, const Seq *held, const ControlSeqs *controls, int threads);

// What the extra outputs show: the reported motifs, or with --distinct the
// representatives of the groups, the most significant first, up to -r.
std::vector<Motif *> shownMotifs(const Input *in, const std::vector<Motif *> &reported,
                                 const RunStats *stats);
