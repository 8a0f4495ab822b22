#include "candidatestats.h"

#include <cmath>
#include <string>

#include "columns.h"
#include "motifgroups.h"
#include "report.h"
#include "significance.h"
#include "textbuf.h"
#include "threads.h"

// Every seeded candidate in rank order: the report's motifs first, as the
// report ranks them, then the others by the same rule.
std::vector<Motif *> rankedCandidates(const Input *in, Motif **motifs, const std::vector<Motif *> &reported) {
  std::vector<Motif *> ranked = reported;
  for (Motif *m : selectBest(motifs, in->mtfCand, in->mtfCand)) {
    bool shown = false;
    for (Motif *r : reported) shown = shown || r == m;
    if (!shown) ranked.push_back(m);
  }
  return ranked;
}

static void addSequences(const Seq *s, int most, CodeSeqs *to) {
  for (int n = 0; s && n < most; s = s->next, n++) {
    to->codes.push_back(s->letters);
    to->lens.push_back(s->len);
  }
}

// A motif's sites as windows of their sequences' forward strands.
static std::vector<SiteWindow> siteWindows(const Motif *m, int width) {
  std::vector<SiteWindow> w;
  for (const Align *a = m->head; a; a = a->next) {
    int pos = sitePos(a);
    int start = pos > 0 ? pos - 1 : mirrorWindow(-pos - 1, a->seq->len, width);
    w.push_back({a->seq->fwd, start, pos > 0});
  }
  return w;
}

void orderAndGroup(RunStats *run, const std::vector<ColumnProbs> &probs, bool byComparison) {
  std::vector<double> log10E, log10p, trainLog10p;
  std::vector<int> rank;
  for (const MotifStats &c : run->cands) {
    log10E.push_back(c.log10E);
    log10p.push_back(c.log10p);
    trainLog10p.push_back(std::isnan(c.trainLog10p) ? c.log10p : c.trainLog10p);
    rank.push_back(c.reportRank);
  }
  // Held-out counts tie where a part of the motif holds the same sites as
  // the whole (the same hits, no control): the training counts, four times
  // as many, tell them apart.
  std::vector<int> byTrain = orderBySignificance(trainLog10p, rank);
  std::vector<int> trainRank(byTrain.size());
  for (size_t k = 0; k < byTrain.size(); k++) trainRank[(size_t)byTrain[k]] = (int)k;
  // Before that, the wider: of pieces of one motif that the counts cannot
  // tell apart, the one that spans more of it stands for the others.
  std::vector<double> narrower;
  for (const MotifStats &c : run->cands) narrower.push_back(-(double)c.width);
  std::vector<int> byWidth = orderBySignificance(narrower, trainRank);
  std::vector<int> widthRank(byWidth.size());
  for (size_t k = 0; k < byWidth.size(); k++) widthRank[(size_t)byWidth[k]] = (int)k;
  // Calibrated E-values tie at the floor: the smaller p first among them.
  std::vector<int> byP = orderBySignificance(log10p, widthRank);
  std::vector<int> pRank(byP.size());
  for (size_t k = 0; k < byP.size(); k++) pRank[(size_t)byP[k]] = (int)k;
  run->byE = orderBySignificance(log10E, pRank);
  std::vector<ColumnProbs> inOrder;
  for (int i : run->byE) inOrder.push_back(probs[(size_t)i]);
  std::vector<int> group;
  if (byComparison) {
    // Taken in this order: the positions as their significance.
    std::vector<double> position;
    for (size_t k = 0; k < inOrder.size(); k++) position.push_back((double)k);
    group.assign(inOrder.size(), 0);
    std::vector<MotifGroup> groups = sameMotifGroups(inOrder, position);
    for (size_t g = 0; g < groups.size(); g++)
      for (int member : groups[g].members) group[(size_t)member] = (int)g + 1;
  } else {
    group = groupMotifs(inOrder);
  }
  int groups = 0;
  for (size_t k = 0; k < run->byE.size(); k++) {
    MotifStats &s = run->cands[(size_t)run->byE[k]];
    s.group = group[k];
    s.representative = group[k] > groups;
    if (s.representative) groups = group[k];
  }
}

RunStats makeRunStats(const Input *in, Motif **motifs, const std::vector<Motif *> &reported,
                      const Seq *seqs, const ControlSeqs *controls, int threads) {
  std::vector<Motif *> ranked = rankedCandidates(in, motifs, reported);
  std::vector<CandidateInput> inputs(ranked.size());
  parallelFor((int)ranked.size(), threads, [&](int r) {  // each task its own motif
    Motif *m = ranked[(size_t)r];
    // The report filled the strings of its own motifs from their last
    // evaluation; columnProbs below recomputes the columns' logarithms.
    if ((size_t)r >= reported.size()) getConsensus(in->width, m);
    inputs[(size_t)r] = {columnProbs(m, in, true), siteWindows(m, in->width)};
  });
  CodeSeqs positives, user;
  addSequences(seqs, in->confirmSeq, &positives);
  if (controls)
    for (size_t k = 0; k < controls->lens.size(); k++) {
      user.codes.push_back(controls->codes.data() + controls->starts[k]);
      user.lens.push_back(controls->lens[k]);
    }
  RunStats run;
  run.shuffleSeed = in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed;
  StatsSettings settings{run.shuffleSeed, in->shuffleOrder, kMaxShuffledControls, threads};
  StatsResult res = candidateStats(inputs, positives, controls ? &user : nullptr, settings);
  run.positives = res.positives;
  run.controls = res.controls;
  run.copies = res.copies;
  run.background = res.background;
  double tests = log10((double)(ranked.empty() ? 1 : ranked.size()));
  std::vector<ColumnProbs> probs;
  for (size_t r = 0; r < ranked.size(); r++) {
    const CandidateResult &c = res.cands[r];
    run.cands.push_back({ranked[r], (int)r + 1, c.threshold, c.hits, c.controlHits, c.log10p, c.log10p + tests, 0,
                         false});
    probs.push_back(inputs[r].probs);
  }
  orderAndGroup(&run, probs);
  run.reported = reported;
  run.methodText = "a sequence has a site when its best window, either strand, scores at least the motif's "
                   "lowest reported site";
  appendf(run.positivesText, "the %lld confirmed sequences (the first %d of the input)",
            (long long)run.positives, in->confirmSeq);
  if (controls)
    appendf(run.controlsText, "the %lld sequences of control sequence file %s", (long long)run.controls,
            in->controlFileName ? in->controlFileName : "");
  else
    appendf(run.controlsText, "%lld shuffled copies of them (%s, keeping the counts of every word of %d "
            "letters; shuffle seed %llu)", (long long)run.controls,
            run.controls < run.copies * run.positives ? "one each of sequences spread over the set"
            : (std::to_string(run.copies) + " of each sequence").c_str(),
            in->shuffleOrder, (unsigned long long)run.shuffleSeed);
  return run;
}

std::vector<Motif *> shownMotifs(const Input *in, const std::vector<Motif *> &reported,
                                 const RunStats *stats) {
  if (!stats) return reported;
  if (in->allCandidates) return stats->reported;
  // The distinct motifs below --evalue, the most significant first; the
  // best one when none is.
  double least = log10(in->evalue > 0 ? in->evalue : kDefaultEvalue);
  std::vector<Motif *> shown;
  for (int i : stats->byE) {
    const MotifStats &s = stats->cands[(size_t)i];
    if (!s.representative) continue;
    if ((int)shown.size() >= in->reportNum || (!shown.empty() && !(s.log10E < least))) break;
    shown.push_back(s.motif);
  }
  return shown;
}

std::vector<Motif *> distinctMotifs(const RunStats &stats, int most) {
  std::vector<Motif *> out;
  for (int i : stats.byE) {
    const MotifStats &s = stats.cands[(size_t)i];
    if ((int)out.size() >= most) break;
    if (s.representative) out.push_back(s.motif);
  }
  return out;
}
