#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bgscore.h"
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

std::vector<TunedCount> tunedCountsOnce(const std::vector<ColumnProbs> &cands, const std::array<double, 4> &bg,
                                        const CountPart &train, const CountPart *held, int threads) {
  // Seeds that refine to the same sites make the same columns, often.
  std::map<ColumnProbs, size_t> seen;
  std::vector<ColumnProbs> distinct;
  std::vector<size_t> of(cands.size());
  for (size_t k = 0; k < cands.size(); k++) {
    auto it = seen.emplace(cands[k], distinct.size());
    if (it.second) distinct.push_back(cands[k]);
    of[k] = it.first->second;
  }
  std::vector<TunedCount> once = tunedCounts(distinct, bg, train, held, threads), out;
  for (size_t k : of) out.push_back(once[k]);
  return out;
}

namespace {
// The parts of a hold-out with sites erased: their own letters, which later
// rounds mask further.
struct ErasedParts {
  std::vector<std::vector<uint8_t>> letters[2][2];  // [part][positives, controls]
  CountPart parts[2];

  void copy(const CountPart *from) {
    for (int p = 0; p < 2; p++)
      for (int c = 0; c < 2; c++) {
        const CodeSeqs &f = c == 0 ? from[p].positives : from[p].controls;
        CodeSeqs &to = c == 0 ? parts[p].positives : parts[p].controls;
        std::vector<std::vector<uint8_t>> &own = letters[p][c];
        own.resize(f.codes.size());
        to = CodeSeqs{};
        for (size_t k = 0; k < f.codes.size(); k++) {
          own[k].assign(f.codes[k], f.codes[k] + f.lens[k]);
          to.codes.push_back(own[k].data());
          to.lens.push_back(f.lens[k]);
        }
      }
  }

  // Every window of every sequence that reaches threshold with p, either
  // strand, made other letters (code 4).
  void mask(const ColumnProbs &p, const std::array<double, 4> &bg, double threshold, int threads) {
    WindowScorer sc = makeScorer(p, bg);
    for (int q = 0; q < 2; q++)
      for (int c = 0; c < 2; c++) {
        std::vector<std::vector<uint8_t>> &own = letters[q][c];
        parallelFor((int)own.size(), threads, [&](int k) {
          std::vector<uint8_t> &l = own[(size_t)k];
          int len = (int)l.size();
          if (len < sc.width) return;
          std::vector<uint16_t> codes((size_t)len);
          chunkCodes(l.data(), len, sc.k, codes.data());
          std::vector<int> starts;
          windowsAtLeast(sc, codes.data(), len, threshold, [&](int j, bool) { starts.push_back(j); });
          for (int j : starts) std::fill(l.begin() + j, l.begin() + j + sc.width, (uint8_t)4);
        });
      }
  }

  std::vector<const uint8_t *> trainLetters() const { return parts[0].positives.codes; }
};
}  // namespace
static std::vector<ErasedParts *> *keptErased = new std::vector<ErasedParts *>;

// The streams of the controls of each part.
enum : uint64_t { kTrainingPart = 1, kHeldOutPart = 2, kWordControlPart = 3 };

// The word seeds' controls keep the counts of every word of this many
// letters.
constexpr int kWordControlOrder = 5;

// Runs whose records the outputs still point to: kept to the end of the
// program (reachable, so that a leak checker does not count them).
static std::vector<std::vector<SearchRun> *> *keptRuns = new std::vector<std::vector<SearchRun> *>;
static std::vector<SeqCopies *> *keptCopies = new std::vector<SeqCopies *>;

// Windows of the training sequences of the enriched words kept: each
// gathers its sites from the whole part, up to this many sequences.
constexpr int kWordGather = 500;

// At least one slot in this many of the candidate array goes to the word
// seeds' motifs.
constexpr int kWordSlotShare = 3;

Input atWidth(const Input &base, int w, const double *bglog) {
  Input in = base;
  in.width = w;
  in.scanCut = log(10.0 * w);
  in.minMatch = minMatchFor(w, bglog);
  return in;
}

std::vector<ColumnProbs> candidateProbs(const Input *in, const std::vector<Motif *> &ranked, size_t filled,
                                        int threads) {
  std::vector<ColumnProbs> probs(ranked.size());
  parallelFor((int)ranked.size(), threads, [&](int r) {
    if ((size_t)r >= filled) getConsensus(in->width, ranked[(size_t)r]);
    probs[(size_t)r] = columnProbs(ranked[(size_t)r], in, true);
  });
  return probs;
}

void searchWidths(const AnalysisSetup &s, const Input &base, const std::vector<int> &widths, Seq *seqs,
                  SearchRun *runs, std::vector<Motif *> *ranked, std::vector<Motif *> *reported,
                  std::vector<ColumnProbs> *probs, std::vector<int> *widthOfRanked, bool talk,
                  const WidthSeeds *seeds) {
  for (size_t k = 0; k < widths.size(); k++) {
    Input win = atWidth(base, widths[k], s.bglog);
    if (k > 0) clearSeedFlags(seqs, win.topSeq, widths.front());
    SearchRun &run = runs[k];
    memcpy(run.bglog, s.bglog, sizeof run.bglog);
    run.seqs = seqs;
    std::function<void(SearchRun *)> offer;
    if (seeds) offer = [&](SearchRun *r) { (*seeds)(&win, r); };
    searchStages(&win, &run, s.reference, s.threads, talk, seeds ? &offer : nullptr);
    std::vector<Motif *> best = selectBest(run.motifs, win.mtfCand, win.reportNum);
    std::vector<Motif *> cands = rankedCandidates(&win, run.motifs, best);
    std::vector<ColumnProbs> p = candidateProbs(&win, cands, 0, s.threads);
    ranked->insert(ranked->end(), cands.begin(), cands.end());
    if (reported) reported->insert(reported->end(), best.begin(), best.end());
    probs->insert(probs->end(), p.begin(), p.end());
    if (widthOfRanked) widthOfRanked->insert(widthOfRanked->end(), cands.size(), win.width);
  }
}

std::vector<EnrichedWord> wordsOfPart(const Input *in, const CountPart &train, int threads) {
  // The words are counted against shuffles of the training sequences that
  // keep their 5-mers, not against the chain controls: a word that a shuffle
  // rebuilds as often (a piece of a site, a run of one base in some of the
  // sequences) makes no seed; against the chains such words rose above the
  // held-out count's controls on shuffled peaks.
  PartControls shuffled;
  makeControls(train.positives, kShuffledControls, kWordControlOrder, 1, (int64_t)train.positives.codes.size(),
               in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed, kWordControlPart, threads, &shuffled);
  return enrichedWords(MaskedSeqs{train.positives, {}}, MaskedSeqs{shuffled.view(), {}});
}

void offerWordSeeds(const Input *in, SearchRun *run, const CountPart &train, const std::vector<EnrichedWord> &words,
                    std::map<const Motif *, SeedSource> *sources, int threads) {
  MaskedSeqs pos{train.positives, {}};
  std::vector<SeedWindow> windows = wordSeedWindows(words, pos, in->width);
  int gather = std::min(in->seqNum, std::max(in->topSeq, kWordGather));
  // Which candidates the words made: those not in the array before, or
  // changed since (a motif pushed out becomes the scratch, refilled).
  struct Was {
    double score, bgSum;
    int siteNum;
  };
  auto was = [](const Motif *m) { return Was{m->score, m->bgSum, m->siteNum}; };
  auto same = [](const Was &x, const Was &y) { return x.score == y.score && x.bgSum == y.bgSum && x.siteNum == y.siteNum; };
  std::map<const Motif *, Was> before;
  for (int i = 0; i < in->mtfCand; i++) {
    const Motif *m = run->motifs[i];
    if (m->seeded) before[m] = was(m);
  }
  offerSeedWindows(windows, run->seqs, in, gather, run->motifs, &run->mtf, threads);
  std::vector<Was> made;
  for (int i = 0; i < in->mtfCand; i++) {
    const Motif *m = run->motifs[i];
    if (!m->seeded) continue;
    auto it = before.find(m);
    if (it != before.end() && same(it->second, was(m))) continue;
    (*sources)[m] = kSeedWord;
    made.push_back(was(m));
  }
  // A repeat of the top sequences can outscore every word's motif (a
  // minisatellite in a few peaks fills the array at the widths it spans):
  // the words' best motifs then take the worst slots the top seeds hold,
  // up to a share of the array.
  int reserved = std::min(in->mtfCand / kWordSlotShare, (int)windows.size());
  if ((int)made.size() >= reserved) return;
  Input own = *in;
  own.mtfCand = reserved;
  std::vector<Motif *> best((size_t)reserved);
  for (Motif *&m : best) initMotif(&m, in->width);
  Motif *scratch = nullptr;
  initMotif(&scratch, in->width);
  offerSeedWindows(windows, run->seqs, &own, gather, best.data(), &scratch, threads);
  int slot = 0;  // the worst slot not the words' own
  for (int k = reserved - 1; k >= 0 && (int)made.size() < reserved; k--) {
    Motif *&m = best[(size_t)k];
    if (!m->seeded) continue;
    bool in_array = false;
    for (const Was &w : made) in_array = in_array || same(w, was(m));
    if (in_array) continue;
    while (slot < in->mtfCand && sources->count(run->motifs[slot])) slot++;
    if (slot == in->mtfCand) break;
    made.push_back(was(m));
    std::swap(run->motifs[slot], m);
    (*sources)[run->motifs[slot]] = kSeedWord;
  }
  for (Motif *m : best) freeMotif(m);
  freeMotif(scratch);
  // The array stays in ascending order of score (equal scores as they were).
  std::stable_sort(run->motifs, run->motifs + in->mtfCand,
                   [](const Motif *x, const Motif *y) { return x->score < y->score; });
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
  double shuffled = shuffledControlShare(in->seqNum);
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
                 most, out.shuffleSeed, p == 0 ? kTrainingPart : kHeldOutPart, s.threads, &made[p], shuffled);
    parts[p].controls = made[p].view();
  }
  std::vector<int> widths = analysisWidths(s);
  uint64_t seed = in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed;
  std::map<const Motif *, SeedSource> sources;
  std::vector<Motif *> ranked, reported;
  std::vector<int> widthOfRanked, roundOf;
  std::vector<ColumnProbs> probs;
  std::vector<TunedCount> t;
  out.background = symmetricBackground(baseCountsOf(parts[0].positives, s.threads));
  // One round: every width searched on the training sequences (letters as
  // given, one copy for every width, laid out for the smallest: each search
  // scores its own windows and seeds again), its candidates counted on the
  // parts given.
  auto searchRound = [&](const CountPart *at, const std::vector<const uint8_t *> &letters, int round) {
    SeqCopies *copies = new SeqCopies;
    keptCopies->push_back(copies);
    Seq *seqs = letters.empty() ? copySeqs(train, ain.topSeq, widths.front(), copies)
                                : copySeqsWithLetters(train, letters, ain.topSeq, widths.front(), seed,
                                                      kMaskedBasesStream, copies);
    std::vector<EnrichedWord> words;
    if (in->wordSeeds) words = wordsOfPart(&ain, at[0], s.threads);
    size_t first = probs.size();
    std::vector<SearchRun> *runs = new std::vector<SearchRun>(widths.size());
    keptRuns->push_back(runs);
    // Word seeds join the top sequences' seeds (words enriched in the
    // training sequences against their controls), before the scan.
    WidthSeeds offer = [&](const Input *win, SearchRun *r) {
      offerWordSeeds(win, r, at[0], words, &sources, s.threads);
    };
    searchWidths(s, ain, widths, seqs, runs->data(), &ranked, round == 1 ? &reported : nullptr, &probs,
                 &widthOfRanked, s.talk && round == 1, in->wordSeeds ? &offer : nullptr);
    roundOf.resize(ranked.size(), round);
    std::vector<ColumnProbs> mine(probs.begin() + (ptrdiff_t)first, probs.end());
    std::vector<TunedCount> counted = tunedCountsOnce(mine, out.background, at[0], &at[1], s.threads);
    t.insert(t.end(), counted.begin(), counted.end());
    return first;
  };
  size_t last = searchRound(parts, trainLetters, 1);

  // Erasure: the sites of the last round's most significant candidate (its
  // windows at its threshold, either strand) masked in every part, and the
  // search run again, while that candidate is significant.
  ErasedParts *erased = nullptr;
  double least = log10(in->evalue > 0 ? in->evalue : kDefaultEvalue);
  for (int round = 2; round <= 1 + in->eraseRounds; round++) {
    size_t b = last;
    for (size_t r = last; r < t.size(); r++)
      if (t[r].log10p < t[b].log10p) b = r;
    if (b >= t.size() || std::isnan(t[b].threshold) || !(t[b].log10p + log10((double)ranked.size()) < least)) break;
    if (!erased) {
      erased = new ErasedParts;
      keptErased->push_back(erased);
      erased->copy(parts);
    }
    erased->mask(probs[b], out.background, t[b].threshold, s.threads);
    std::vector<const uint8_t *> letters(erased->trainLetters());
    last = searchRound(erased->parts, letters, round);
  }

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
    c.trainLog10p = t[r].trainLog10p;
    c.width = widthOfRanked[r];
    c.round = roundOf[r];
    out.cands.push_back(c);
  }
  orderAndGroup(&out, probs, true);
  out.widths = widths;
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
  {
    appendf(out.controlsText, "%lld sequences drawn from order-%d Markov chains fitted on both strands of "
            "them (each held-out sequence's own, blended with that of a share of them alike in GC content), each "
            "as long as its held-out sequence, its N positions kept", (long long)out.controls, kControlChainOrder);
    if (shuffled > 0)
      appendf(out.controlsText, "; for %.0f %% of the held-out sequences, shuffles of them keeping the counts of "
              "every word of %d letters instead", 100 * shuffled, kControlChainOrder + 1);
    appendf(out.controlsText, " (seed %llu)", (unsigned long long)out.shuffleSeed);
  }
  return out;
}

RunStats inSampleStats(const AnalysisSetup &s, Motif **motifs, const std::vector<Motif *> &reported) {
  const Input *in = s.in;
  std::vector<int> widths = analysisWidths(s);
  if (widths.size() == 1 && widths[0] == in->width) {
    RunStats one = makeRunStats(in, motifs, reported, s.seqs, s.userControls, s.threads);
    for (MotifStats &c : one.cands) c.width = in->width;
    one.widths = widths;
    return one;
  }
  std::vector<const Seq *> all;
  for (const Seq *q = s.seqs; q; q = q->next) all.push_back(q);
  SeqCopies *copies = new SeqCopies;
  keptCopies->push_back(copies);
  Seq *seqs = copySeqs(all, in->topSeq, widths.front(), copies);
  RunStats out;
  std::vector<ColumnProbs> probs;
  std::vector<SearchRun> *runs = new std::vector<SearchRun>(widths.size());
  keptRuns->push_back(runs);
  for (size_t k = 0; k < widths.size(); k++) {
    Input win = atWidth(*in, widths[k], s.bglog);
    if (k > 0) clearSeedFlags(seqs, win.topSeq, widths.front());
    SearchRun *run = &(*runs)[k];
    memcpy(run->bglog, s.bglog, sizeof run->bglog);
    run->seqs = seqs;
    searchStages(&win, run, s.reference, s.threads, s.talk);
    std::vector<Motif *> best = selectBest(run->motifs, win.mtfCand, win.reportNum);
    for (Motif *m : best) getConsensus(win.width, m);
    RunStats one = makeRunStats(&win, run->motifs, best, seqs, s.userControls, s.threads);
    if (k == 0) {  // the run's own fields from the first width; the candidates of every width
      out = one;
      out.cands.clear();
      out.reported.clear();
    }
    for (MotifStats c : one.cands) {
      c.width = win.width;
      c.reportRank = (int)out.cands.size() + 1;
      probs.push_back(columnProbs(c.motif, &win, true));
      out.cands.push_back(c);
    }
    out.reported.insert(out.reported.end(), best.begin(), best.end());
  }
  double tests = log10((double)(out.cands.empty() ? 1 : out.cands.size()));
  for (MotifStats &c : out.cands) c.log10E = c.log10p + tests;
  orderAndGroup(&out, probs, true);
  out.widths = widths;
  return out;
}

void relistSites(const std::vector<Motif *> &shown, const RunStats &stats, const AnalysisSetup &s) {
  for (Motif *m : shown) {
    const MotifStats *c = statsOf(&stats, m);
    if (!c || std::isnan(c->threshold)) continue;
    Input at = motifSettings(s.in, &stats, m);
    int w = at.width;
    WindowScorer sc = makeScorer(columnProbs(m, &at, true), stats.background);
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
        // The records' window scores are of the report's width.
        if (forward) {
          addAlign(seq, j + 1, q->fwd + j, seqBgScore(q->fwd + j, j, w, s.in->bgOrder, s.bglog), m);
        } else {
          int r = mirrorWindow(j, q->len, w);
          addAlign(seq, -(r + 1), q->rev + r, seqBgScore(q->rev + r, r, w, s.in->bgOrder, s.bglog), m);
        }
      });
    }
  }
}
