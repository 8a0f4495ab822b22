// The statistics' own searches: the candidates the extra outputs show and
// the E-values they print, made so that an E-value means what it says. From
// 500 sequences on, a search of four fifths of the input (training) and
// counts on the fifth held out; below that, E-values calibrated by searches
// of null copies of the input (null runs).
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "motifstats.h"
#include "bedfile.h"
#include "readinput.h"
#include "partcontrols.h"
#include "significance.h"
#include "tunedcounts.h"

// Sequences from which on a fifth held out has the power to count on.
constexpr int kHoldoutLeastSeqs = 500;

// What the statistics work from.
struct AnalysisSetup {
  const Input *in = nullptr;   // the report's settings, the input read
  int givenTop = 0;             // -t as given (the report's topSeq is clipped to the input)
  int givenConfirm = 0;         // -c as given, 0 when not given
  const Seq *seqs = nullptr;    // every input sequence, in file order, with its letters
  const double *bglog = nullptr;  // the report's background
  const ControlSeqs *userControls = nullptr;  // --control, else null
  bool reference = false;       // the one-thread search stages
  int threads = 1;
  const char *genome = nullptr;  // --genome of a --peaks run, else null
  const std::vector<GenomeSpan> *peakWindows = nullptr;  // with it: every sequence's window
  // The letters the statistics read, sequence by sequence in file order:
  // low-complexity stretches masked (as other letters, code 4) unless
  // --no-dust; empty: each sequence's own letters.
  std::vector<const uint8_t *> letters;
  int64_t maskedBases = -1;  // bases masked, -1 with --no-dust
  int64_t bases = 0;         // bases the masking read
  // The widths the statistics search, ascending; empty: in->width alone.
  std::vector<int> widths;
  bool talk = false;  // the progress lines of the statistics' own searches (the report's, with several widths)
};

// The widths the statistics search.
inline std::vector<int> analysisWidths(const AnalysisSetup &s) {
  return s.widths.empty() ? std::vector<int>{s.in->width} : s.widths;
}

// The settings `base` with the width w: its scan cut and minimum match too.
Input atWidth(const Input &base, int w, const double *bglog);

// Each candidate's columns; the consensus filled for those the report left
// out (from their last evaluation, as the report fills its own).
std::vector<ColumnProbs> candidateProbs(const Input *in, const std::vector<Motif *> &ranked, size_t filled,
                                        int threads);

struct SearchRun;

// What a width's search offers beside the top sequences' seeds (the word
// seeds), at that width's settings.
using WidthSeeds = std::function<void(const Input *win, SearchRun *run)>;

// One search of seqs (laid out for the smallest width) at each width in
// turn, settings base at that width, into runs[k]: its candidates in rank
// order, the reported ones first, their columns (consensus filled) and
// widths appended; reported and widthOfRanked may be null.
void searchWidths(const AnalysisSetup &s, const Input &base, const std::vector<int> &widths, Seq *seqs,
                  SearchRun *runs, std::vector<Motif *> *ranked, std::vector<Motif *> *reported,
                  std::vector<ColumnProbs> *probs, std::vector<int> *widthOfRanked, bool talk,
                  const WidthSeeds *seeds = nullptr);

// With masking (not in->noDust): fills s->letters with each sequence's
// letters, its low-complexity stretches (DUST, runs of one base) made code
// 4, into *store, and the user's controls likewise into *controls (then
// s->userControls points to it); counts what was masked.
void maskLowComplexity(AnalysisSetup *s, std::vector<uint8_t> *store, ControlSeqs *controls);

// The letters the statistics read of sequence k (s.seqs order), q itself.
inline const uint8_t *analysisLetters(const AnalysisSetup &s, size_t k, const Seq *q) {
  return s.letters.empty() ? q->letters : s.letters[k];
}

// The stream tag of the bases drawn for masked letters in the statistics'
// searches.
constexpr uint64_t kMaskedBasesStream = 0x4d41534bULL << 32;

// The hold-out statistics: the search run again, with the same settings, at
// each width of the analysis, on the sequences of 0-based index i % 5 != 4; each of its candidates'
// thresholds tuned on them against their own controls; the held-out
// sequences (i % 5 == 4) and their controls counted at that threshold. The
// controls of each part are the user's split the same way, shuffles of its
// positives with --shuffle-order, windows of the genome in the positives'
// GC bins with --genome, else drawn from an order-4 Markov chain fitted on
// its positives. Refuses a control file with fewer than 5 sequences, and a
// genome that gives fewer than half the controls asked for. The split, the
// controls, the word counts and the sequences' copies are made once for
// every width; E is p times the candidates of every width.
RunStats holdoutStats(const AnalysisSetup &s);

// Offers the word seeds of the training part (`words`, its words most
// enriched against shuffles of its positives that keep their 5-mers,
// wordsOfPart; their windows grown as the top sequences' are) to the
// candidate array of run, after the top sequences' seeds; records in
// *sources the candidates they made.
struct EnrichedWord;
std::vector<EnrichedWord> wordsOfPart(const Input *in, const CountPart &train, int threads);
void offerWordSeeds(const Input *in, SearchRun *run, const CountPart &train, const std::vector<EnrichedWord> &words,
                    std::map<const Motif *, SeedSource> *sources, int threads);

// tunedCounts of the candidates, each distinct set of columns counted once.
std::vector<TunedCount> tunedCountsOnce(const std::vector<ColumnProbs> &cands, const std::array<double, 4> &bg,
                                        const CountPart &train, const CountPart *held, int threads);

// The in-sample statistics (--in-sample): the report's candidates (motifs,
// the reported ones first) at its width, at every other width of the
// analysis a search of every sequence of its own; each counted on the
// sequences searched, E = p times the candidates of every width.
RunStats inSampleStats(const AnalysisSetup &s, Motif **motifs, const std::vector<Motif *> &reported);

// The sites of the motifs shown, replaced by every window of every input
// sequence that reaches the motif's threshold (either strand; the counts of
// the columns stay). For a run whose thresholds were tuned.
void relistSites(const std::vector<Motif *> &shown, const RunStats &stats, const AnalysisSetup &s);
