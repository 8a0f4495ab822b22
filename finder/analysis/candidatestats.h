// The motif statistics of a run, made once the report is written: every
// candidate counted against controls, ordered by significance and grouped
// into distinct motifs.
#pragma once
#include <vector>

#include "motifstats.h"
#include "readinput.h"
#include "similarity.h"

// Shuffled controls at most: past this many, copies are made of positives
// spread evenly over the set.
constexpr int kMaxShuffledControls = 20000;

// Streams of the shuffles when --seed is not given: a fixed seed, so that
// two runs give the same significance.
constexpr uint64_t kDefaultShuffleSeed = 1;

// Every seeded candidate of motifs in rank order: `reported` (the search's
// own best, in its order) first, then the others by the same rule.
std::vector<Motif *> rankedCandidates(const Input *in, Motif **motifs, const std::vector<Motif *> &reported);

// Orders run->cands by E (ties by p, then the wider, then by the training
// p with a hold-out, then by report rank) into run->byE and
// groups them into distinct motifs, in that order; probs[i] are the columns
// of cands[i]. byComparison: a candidate joins the group whose span (its
// representative widened by its direct copies' overhangs) the motif
// comparison finds it a copy of (shifted, trimmed or reverse complement; p
// below kSameMotifP); else the group of the most correlated representative
// (kSameMotif).
void orderAndGroup(RunStats *run, const std::vector<ColumnProbs> &probs, bool byComparison = false);

// The in-sample statistics of the seeded candidates, the report's motifs
// (reported, in report order) first: the first confirmSeq of seqs counted
// at each motif's lowest site, against `controls` when not null, else
// shuffles of the positives.
// Fills the consensus strings of the candidates the report left out (from
// their last evaluation, as the report fills its own). Needs the letters
// kept (in->keepLetters).
RunStats makeRunStats(const Input *in, Motif **motifs, const std::vector<Motif *> &reported,
                      const Seq *seqs, const ControlSeqs *controls, int threads);

// What the extra outputs show: the report's motifs without statistics;
// with --all-candidates the statistics' own reported motifs (in their
// search's order); else the distinct motifs (the groups' representatives)
// with an E-value below --evalue, the most significant first, up to -r, and
// at least the first.
std::vector<Motif *> shownMotifs(const Input *in, const std::vector<Motif *> &reported,
                                 const RunStats *stats);

// The distinct motifs (the groups' representatives), the most significant
// first, at most `most` of them, whatever their E-value.
std::vector<Motif *> distinctMotifs(const RunStats &stats, int most);
