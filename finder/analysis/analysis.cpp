#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "candidatestats.h"
#include "columns.h"
#include "dust.h"
#include "fatal.h"
#include "genome.h"
#include "genomecontrols.h"
#include "hitscan.h"
#include "markovcontrols.h"
#include "report.h"
#include "searchrun.h"
#include "seqcopies.h"
#include "shuffle.h"
#include "textbuf.h"
#include "threads.h"
#include "tunedcounts.h"
#include "wordseeds.h"

// The letters of each part's sequences as the statistics read them.
static void addLetters(const std::vector<const uint8_t *> &letters, const std::vector<const Seq *> &seqs,
                       CodeSeqs *to) {
  for (size_t k = 0; k < seqs.size(); k++) {
    to->codes.push_back(letters[k]);
    to->lens.push_back(seqs[k]->len);
  }
}

// Masks low-complexity stretches of codes[0..len) in place (code 4);
// returns how many bases it masked.
static int64_t maskInPlace(uint8_t *codes, int len) {
  std::vector<uint8_t> mask = dustMask(codes, len);
  int64_t n = 0;
  for (int i = 0; i < len; i++)
    if (mask[(size_t)i] && codes[i] < 4) {
      codes[i] = 4;
      n++;
    }
  return n;
}

void maskLowComplexity(AnalysisSetup *s, std::vector<uint8_t> *store, ControlSeqs *controls) {
  if (s->in->noDust) return;
  std::vector<const Seq *> all;
  std::vector<size_t> at;
  size_t total = 0;
  for (const Seq *q = s->seqs; q; q = q->next) {
    all.push_back(q);
    at.push_back(total);
    total += (size_t)q->len;
  }
  store->assign(total, 0);
  std::vector<int64_t> masked(all.size(), 0);
  parallelFor((int)all.size(), s->threads, [&](int k) {
    const Seq *q = all[(size_t)k];
    uint8_t *to = store->data() + at[(size_t)k];
    memcpy(to, q->letters, (size_t)q->len);
    masked[(size_t)k] = maskInPlace(to, q->len);
  });
  s->letters.clear();
  s->maskedBases = 0;
  s->bases = (int64_t)total;
  for (size_t k = 0; k < all.size(); k++) {
    s->letters.push_back(store->data() + at[k]);
    s->maskedBases += masked[k];
  }
  if (s->userControls) {
    *controls = *s->userControls;
    parallelFor((int)controls->lens.size(), s->threads, [&](int k) {
      maskInPlace(controls->codes.data() + controls->starts[(size_t)k], controls->lens[(size_t)k]);
    });
    s->userControls = controls;
  }
}

// The streams of the controls of each part.
enum : uint64_t { kTrainingPart = 1, kHeldOutPart = 2, kWordControlPart = 3 };

// The word seeds' controls keep the counts of every word of this many
// letters.
constexpr int kWordControlOrder = 5;

// Runs whose records the outputs still point to: kept to the end of the
// program (reachable, so that a leak checker does not count them).
static std::vector<SearchRun *> *keptRuns = new std::vector<SearchRun *>;
static std::vector<SeqCopies *> *keptCopies = new std::vector<SeqCopies *>;

// Windows of the training sequences of the enriched words kept: each
// gathers its sites from the whole part, up to this many sequences.
constexpr int kWordGather = 500;

void offerWordSeeds(const Input *in, SearchRun *run, const CountPart &train, int threads,
                    std::map<const Motif *, SeedSource> *sources) {
  // The words are counted against shuffles of the training sequences that
  // keep their 5-mers, not against the chain controls: a word that a shuffle
  // rebuilds as often (a piece of a site, a run of one base in some of the
  // sequences) makes no seed; against the chains such words rose above the
  // held-out count's controls on shuffled peaks.
  PartControls shuffled;
  makeControls(train.positives, kShuffledControls, kWordControlOrder, 1, (int64_t)train.positives.codes.size(),
               in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed, kWordControlPart, threads, &shuffled);
  MaskedSeqs pos{train.positives, {}}, ctl{shuffled.view(), {}};
  std::vector<EnrichedWord> words = enrichedWords(pos, ctl);
  std::vector<SeedWindow> windows = wordSeedWindows(words, pos, in->width);
  // Which candidates the words made: those not in the array before, or
  // changed since (a motif pushed out becomes the scratch, refilled).
  struct Was {
    double score, bgSum;
    int siteNum;
  };
  std::map<const Motif *, Was> before;
  for (int i = 0; i < in->mtfCand; i++) {
    const Motif *m = run->motifs[i];
    if (m->seeded) before[m] = {m->score, m->bgSum, m->siteNum};
  }
  offerSeedWindows(windows, run->seqs, in, std::min(in->seqNum, std::max(in->topSeq, kWordGather)), run->motifs,
                   &run->mtf, threads);
  for (int i = 0; i < in->mtfCand; i++) {
    const Motif *m = run->motifs[i];
    if (!m->seeded) continue;
    auto it = before.find(m);
    bool same = it != before.end() && it->second.score == m->score && it->second.bgSum == m->bgSum &&
                it->second.siteNum == m->siteNum;
    if (!same) (*sources)[m] = kSeedWord;
  }
}

RunStats holdoutStats(const AnalysisSetup &s) {
  const Input *in = s.in;
  std::vector<const Seq *> train, held;
  std::vector<const uint8_t *> trainLetters, heldLetters;
  size_t i = 0;
  for (const Seq *q = s.seqs; q; q = q->next, i++) {
    (i % 5 == 4 ? held : train).push_back(q);
    (i % 5 == 4 ? heldLetters : trainLetters).push_back(analysisLetters(s, i, q));
  }
  Input ain = *in;
  ain.seqNum = (int)train.size();
  ain.topSeq = std::min(s.givenTop, ain.seqNum);
  ain.confirmSeq = s.givenConfirm ? std::max(ain.topSeq, std::min(s.givenConfirm, ain.seqNum)) : ain.seqNum;
  const ControlSeqs *user = s.userControls;
  if (user && user->lens.size() < 5)
    errorExit("Control sequence file %s has %zu sequences; counting on a held-out fifth needs at least 5.",
              in->controlFileName ? in->controlFileName : "", user->lens.size());

  CountPart parts[2];
  addLetters(trainLetters, train, &parts[0].positives);
  addLetters(heldLetters, held, &parts[1].positives);
  PartControls made[2];
  RunStats out;
  out.shuffleSeed = in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed;
  int m = controlCopies(in->seqNum);
  out.copies = user ? 0 : m;
  bool genomic = !user && !in->shuffleGiven && s.genome && s.peakWindows;
  Genome genome;
  if (genomic) openGenome(&genome, s.genome);
  int64_t asked[2] = {0, 0};
  for (int p = 0; p < 2; p++) {
    if (user) {
      for (size_t k = 0; k < user->lens.size(); k++)
        if ((k % 5 == 4) == (p == 1)) {
          parts[p].controls.codes.push_back(user->codes.data() + user->starts[k]);
          parts[p].controls.lens.push_back(user->lens[k]);
        }
      continue;
    }
    int64_t n = (int64_t)parts[p].positives.codes.size();
    int64_t most = (int64_t)kMaxShuffledControls * n / std::max(1, in->seqNum);
    uint64_t tag = p == 0 ? kTrainingPart : kHeldOutPart;
    if (genomic) {
      asked[p] = genomicControls(genome, *s.peakWindows, parts[p].positives, m, most, out.shuffleSeed, tag,
                                 in->maskLowercase != 0, &made[p], nullptr);
      int64_t found = (int64_t)made[p].lens.size();
      if (!s.letters.empty())
        parallelFor((int)found, s.threads, [&](int k) {
          maskInPlace(made[p].codes.data() + made[p].starts[(size_t)k], made[p].lens[(size_t)k]);
        });
      if (2 * found < asked[p])
        errorExit("Genome file %s gave %lld of the %lld control windows asked for (as long as the peak windows, "
                  "in their GC bins, outside them, at most 10 %% N): give --control or --shuffle-order.",
                  s.genome, (long long)found, (long long)asked[p]);
      parts[p].controls = made[p].view();
      continue;
    }
    makeControls(parts[p].positives, in->shuffleGiven ? kShuffledControls : kOwnChainControls, in->shuffleOrder, m,
                 most, out.shuffleSeed, p == 0 ? kTrainingPart : kHeldOutPart, s.threads, &made[p]);
    parts[p].controls = made[p].view();
  }
  SeqCopies *copies = new SeqCopies;
  SearchRun *run = new SearchRun;
  keptCopies->push_back(copies);
  keptRuns->push_back(run);
  memcpy(run->bglog, s.bglog, sizeof run->bglog);
  uint64_t seed = in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed;
  run->seqs = s.letters.empty() ? copySeqs(train, ain.topSeq, in->width, copies)
                                : copySeqsWithLetters(train, trainLetters, ain.topSeq, in->width, seed,
                                                      kMaskedBasesStream, copies);
  // Word seeds join the top sequences' seeds (words enriched in the
  // training sequences against their controls), before the scan.
  std::map<const Motif *, SeedSource> sources;
  std::function<void(SearchRun *)> words;
  if (in->wordSeeds) words = [&](SearchRun *r) { offerWordSeeds(&ain, r, parts[0], s.threads, &sources); };
  searchStages(&ain, run, s.reference, s.threads, false, in->wordSeeds ? &words : nullptr);
  std::vector<Motif *> reported = selectBest(run->motifs, ain.mtfCand, ain.reportNum);
  std::vector<Motif *> ranked = rankedCandidates(&ain, run->motifs, reported);
  std::vector<ColumnProbs> probs(ranked.size());
  parallelFor((int)ranked.size(), s.threads, [&](int r) {  // each task its own motif
    getConsensus(in->width, ranked[(size_t)r]);
    probs[(size_t)r] = columnProbs(ranked[(size_t)r], &ain, true);
  });

  out.background = symmetricBackground(baseCountsOf(parts[0].positives, s.threads));
  std::vector<TunedCount> t = tunedCounts(probs, out.background, parts[0], &parts[1], s.threads);
  out.positives = (int64_t)held.size();
  out.controls = (int64_t)parts[1].controls.codes.size();
  double tests = log10((double)(ranked.empty() ? 1 : ranked.size()));
  for (size_t r = 0; r < ranked.size(); r++) {
    MotifStats c{ranked[r], (int)r + 1, t[r].threshold, t[r].trainHits, t[r].trainControlHits, t[r].log10p,
                 t[r].log10p + tests, 0, false};
    c.basis = kBasisHoldout;
    auto found = sources.find(ranked[r]);
    c.seedSource = found == sources.end() ? kSeedTop : found->second;
    c.heldHits = t[r].heldHits;
    c.heldControlHits = t[r].heldControlHits;
    out.cands.push_back(c);
  }
  orderAndGroup(&out, probs, true);
  out.reported = reported;
  out.thresholdSource = "training";
  out.maskedBases = s.maskedBases;
  out.bases = s.bases;
  out.methodText = "a sequence has a site when its best window, either strand, scores at least the motif's "
                   "threshold, tuned on the training sequences (the other four fifths, where the motifs were "
                   "searched for) against their own controls";
  appendf(out.positivesText, "the %lld held-out sequences (every fifth of the input, from the fifth on; "
          "the statistics' search used the other %d)", (long long)out.positives, ain.seqNum);
  if (user)
    appendf(out.controlsText, "the %lld held-out sequences of control sequence file %s (every fifth; the "
            "other %lld set the thresholds)", (long long)out.controls, in->controlFileName ? in->controlFileName : "",
            (long long)parts[0].controls.codes.size());
  else if (in->shuffleGiven)
    appendf(out.controlsText, "%lld shuffled copies of them (keeping the counts of every word of %d letters; "
            "shuffle seed %llu)", (long long)out.controls, in->shuffleOrder, (unsigned long long)out.shuffleSeed);
  else if (genomic)
    appendf(out.controlsText, "%lld windows of genome file %s (of %lld asked for), each as long as a held-out "
            "sequence and in its GC bin of 2 %%, none overlapping a peak window or over 10 %% N (seed %llu)",
            (long long)out.controls, s.genome, (long long)asked[1], (unsigned long long)out.shuffleSeed);
  else
    appendf(out.controlsText, "%lld sequences drawn from order-%d Markov chains fitted on both strands of "
            "them (each held-out sequence's own, blended with that of a share of them alike in GC content), each "
            "as long as its held-out sequence, its N positions kept (seed %llu)", (long long)out.controls,
            kControlChainOrder, (unsigned long long)out.shuffleSeed);
  return out;
}

void relistSites(const std::vector<Motif *> &shown, const RunStats &stats, const AnalysisSetup &s) {
  int w = s.in->width;
  for (Motif *m : shown) {
    const MotifStats *c = statsOf(&stats, m);
    if (!c || std::isnan(c->threshold)) continue;
    WindowScorer sc = makeScorer(columnProbs(m, s.in, true), stats.background);
    for (Align *a = m->head; a;) {
      Align *next = a->next;
      releaseAlign(a);
      a = next;
    }
    m->head = m->tail = nullptr;
    std::vector<uint16_t> codes;
    size_t k = 0;
    for (const Seq *q = s.seqs; q; q = q->next, k++) {
      Seq *seq = const_cast<Seq *>(q);  // a site names its sequence; nothing writes through it
      codes.resize((size_t)q->len);
      chunkCodes(analysisLetters(s, k, q), q->len, sc.k, codes.data());
      windowsAtLeast(sc, codes.data(), q->len, c->threshold, [&](int j, bool forward) {
        if (forward) {
          addAlign(seq, j + 1, q->fwd + j, q->fwdBg[j], m);
        } else {
          int r = mirrorWindow(j, q->len, w);
          addAlign(seq, -(r + 1), q->rev + r, q->revBg[r], m);
        }
      });
    }
  }
}
