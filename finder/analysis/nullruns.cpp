#include "nullruns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "candidatestats.h"
#include "columns.h"
#include "hitscan.h"
#include "markovcontrols.h"
#include "nullcalibration.h"
#include "report.h"
#include "searchrun.h"
#include "seqcopies.h"
#include "textbuf.h"
#include "threads.h"
#include "tunedcounts.h"

// The streams of the null copies, apart from the controls' (copy numbers
// below 2^32, part tags above).
constexpr uint64_t kNullStream = 0x4e554c4cULL << 32;

// Tuned in-sample counts of candidates on the sequences: against the
// user's controls, shuffles of them with --shuffle-order, else controls
// drawn from an order-4 chain fitted on them, under `part`'s streams. (With
// 3-mer shuffles the null copies' candidates, which keep every 5-mer of
// the input's sites, stand out as much as the sites themselves.)
static std::vector<TunedCount> inSample(const AnalysisSetup &s, const std::vector<ColumnProbs> &probs,
                                        const Seq *seqs, uint64_t part, RunStats *out) {
  CountPart p;
  for (const Seq *q = seqs; q; q = q->next) {
    p.positives.codes.push_back(q->letters);
    p.positives.lens.push_back(q->len);
  }
  PartControls made;
  uint64_t seed = s.in->seedGiven ? (uint64_t)s.in->seed : kDefaultShuffleSeed;
  if (s.userControls) {
    const ControlSeqs &u = *s.userControls;
    for (size_t k = 0; k < u.lens.size(); k++) {
      p.controls.codes.push_back(u.codes.data() + u.starts[k]);
      p.controls.lens.push_back(u.lens[k]);
    }
  } else {
    makeControls(p.positives, s.in->shuffleGiven ? kShuffledControls : kChainControls,
                 s.in->shuffleOrder, controlCopies((int64_t)p.positives.codes.size()),
                 kMaxShuffledControls, seed, part, s.threads, &made);
    p.controls = made.view();
  }
  std::array<double, 4> bg = symmetricBackground(baseCountsOf(p.positives, s.threads));
  if (out) {
    out->background = bg;
    out->positives = (int64_t)p.positives.codes.size();
    out->controls = (int64_t)p.controls.codes.size();
    out->copies = s.userControls ? 0 : controlCopies(out->positives);
    out->shuffleSeed = seed;
  }
  return tunedCountsOnce(probs, bg, p, nullptr, s.threads);
}

// The searches of masked copies of the input, whose motifs the outputs
// show: kept to the end of the program.
static std::vector<std::vector<SearchRun> *> *keptRuns = new std::vector<std::vector<SearchRun> *>;
static std::vector<SeqCopies *> *keptCopies = new std::vector<SeqCopies *>;

static void freeRun(SearchRun &run, int mtfCand) {
  for (int i = 0; i < mtfCand; i++) freeMotif(run.motifs[i]);
  freeMotif(run.mtf);
  free(run.motifs);
}

RunStats nullRunStats(const AnalysisSetup &s, Motif **motifs, const std::vector<Motif *> &reported) {
  const Input *in = s.in;
  std::vector<int> widths = analysisWidths(s);
  std::vector<const Seq *> all;
  for (const Seq *q = s.seqs; q; q = q->next) all.push_back(q);
  uint64_t seed = in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed;
  // With low-complexity stretches masked, the statistics search a copy of
  // the input that lacks them, and with other widths than the report's a
  // copy of their own: the report's search is not theirs then.
  const Seq *searched = s.seqs;
  std::vector<Motif *> own = reported;
  std::vector<Motif *> ranked;
  std::vector<ColumnProbs> probs;
  std::vector<int> widthOfRanked;
  if (s.letters.empty() && widths.size() == 1 && widths[0] == in->width) {
    ranked = rankedCandidates(in, motifs, own);
    probs = candidateProbs(in, ranked, reported.size(), s.threads);
    widthOfRanked.assign(ranked.size(), in->width);
  } else {
    SeqCopies *copies = new SeqCopies;
    std::vector<SearchRun> *runs = new std::vector<SearchRun>(widths.size());
    keptCopies->push_back(copies);
    keptRuns->push_back(runs);
    Seq *seqs = s.letters.empty()
                    ? copySeqs(all, in->topSeq, widths.front(), copies)
                    : copySeqsWithLetters(all, s.letters, in->topSeq, widths.front(), seed, kMaskedBasesStream,
                                          copies);
    own.clear();
    searchWidths(s, *in, widths, seqs, runs->data(), &ranked, &own, &probs, &widthOfRanked, s.talk);
    searched = seqs;
    all.clear();
    for (const Seq *q = searched; q; q = q->next) all.push_back(q);
  }
  RunStats out;
  std::vector<TunedCount> seen = inSample(s, probs, searched, 0, &out);

  // Each null copy searched at every width: E is then the number of null
  // candidates a run, of any width, at least as extreme.
  std::vector<double> pooled;
  for (int r = 0; r < in->nullRuns; r++) {
    SeqCopies copies;
    std::vector<SearchRun> runs(widths.size());
    Seq *seqs = chainDrawnSeqs(all, in->topSeq, widths.front(), kOwnChainWeight, out.shuffleSeed,
                               kNullStream + (uint64_t)r, s.threads, &copies);
    std::vector<Motif *> cands;
    std::vector<ColumnProbs> nullProbs;
    searchWidths(s, *in, widths, seqs, runs.data(), &cands, nullptr, &nullProbs, nullptr, false);
    for (const TunedCount &t : inSample(s, nullProbs, seqs, (uint64_t)r + 1, nullptr)) pooled.push_back(t.log10p);
    for (SearchRun &run : runs) freeRun(run, in->mtfCand);
  }
  std::sort(pooled.begin(), pooled.end());

  for (size_t r = 0; r < ranked.size(); r++) {
    CalibratedE e = calibrateAgainstNulls(seen[r].log10p, pooled, in->nullRuns, kNullRunsFloorLog10);
    MotifStats c{ranked[r], (int)r + 1, seen[r].threshold, seen[r].trainHits, seen[r].trainControlHits,
                 seen[r].log10p, e.log10E, 0, false};
    c.basis = e.beyond ? kBasisBeyondNullRuns : kBasisNullRuns;
    c.heldHits = e.atLeast;
    c.heldControlHits = (int64_t)pooled.size();
    c.width = widthOfRanked[r];
    out.cands.push_back(c);
  }
  orderAndGroup(&out, probs, true);
  out.widths = widths;
  out.reported = own;
  out.nullRuns = in->nullRuns;
  out.maskedBases = s.maskedBases;
  out.bases = s.bases;
  out.thresholdSource = "in-sample";
  out.methodText = "a sequence has a site when its best window, either strand, scores at least the motif's "
                   "threshold, tuned on the sequences against the controls";
  appendf(out.positivesText, "the %lld input sequences (fewer than %d: E calibrated by %d null runs, each a "
          "search of a copy of the input drawn from order-%d Markov chains of each sequence blended with the "
          "input's, counted the same way)", (long long)out.positives, kHoldoutLeastSeqs, in->nullRuns,
          kControlChainOrder);
  if (s.userControls)
    appendf(out.controlsText, "the %lld sequences of control sequence file %s", (long long)out.controls,
            in->controlFileName ? in->controlFileName : "");
  else if (in->shuffleGiven)
    appendf(out.controlsText, "%lld shuffled copies of them (keeping the counts of every word of %d letters; "
            "shuffle seed %llu)", (long long)out.controls, in->shuffleOrder, (unsigned long long)out.shuffleSeed);
  else
    appendf(out.controlsText, "%lld sequences drawn from order-%d Markov chains fitted on both strands of "
            "them (one a share of them alike in GC content), each as long as its sequence, its N positions kept (seed %llu)", (long long)out.controls,
            kControlChainOrder, (unsigned long long)out.shuffleSeed);
  return out;
}
