/*
 * Builds the control sequences, counts the motifs on input and controls, and turns the counts into
 * results and the text that describes them. runEnrichment and scanSummary share one path: choose
 * controls, make a motif panel, run countPass, then enrichFromCounts. The first can split the
 * input into a part that chooses thresholds and a held-out part that tests them; the second tests
 * one fixed level without a split. motifNotes comes after, taking a finished EnrichRun or null,
 * and adds centrality and the names of enriched matches. Sequence sets hold pointers into buffers
 * owned elsewhere, so those buffers must outlive them.
 */
#include "enrichrun.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "candidatestats.h"
#include "columns.h"
#include "hitscan.h"
#include "knownmatches.h"
#include "markovcontrols.h"
#include "motifcompare.h"
#include "partcontrols.h"
#include "textbuf.h"
#include "threads.h"

// Merges the two lists by output index: a held-out index takes the next of held, another index the
// next of seqs, and once one list is used up the rest comes from the other. The letters are not
// copied, so the lists must stay alive as long as the result.
CodeSeqs inputSequences(const Seq *seqs, const Seq *held) {
  CodeSeqs all;
  for (int64_t i = 0; seqs || held; i++) {
    // A reference to the chosen list's head, so that the step to from->next below advances that
    // list and leaves the other where it is.
    const Seq *&from = held && (heldOutIndex(i) || !seqs) ? held : seqs;
    all.codes.push_back(from->letters);
    all.lens.push_back(from->len);
    from = from->next;
  }
  return all;
}

static std::array<double, 4> bothStrands(const CodeSeqs &s) {
  std::array<int64_t, 4> n{};
  // Codes of 4 and above are not bases and stay out of the counts.
  for (size_t q = 0; q < s.codes.size(); q++)
    for (int i = 0; i < s.lens[q]; i++)
      if (s.codes[q][i] < 4) n[s.codes[q][i]]++;
  return symmetricBackground(n);
}

// Points into c.codes rather than copying it: c must outlive the result and its codes must not be
// reallocated.
static CodeSeqs userSeqs(const ControlSeqs &c) {
  CodeSeqs s;
  for (size_t k = 0; k < c.lens.size(); k++) {
    s.codes.push_back(c.codes.data() + c.starts[k]);
    s.lens.push_back(c.lens[k]);
  }
  return s;
}

// Gives 0 for an empty set.
static int longestOf(const CodeSeqs &s) {
  int most = 0;
  for (int n : s.lens) most = std::max(most, n);
  return most;
}

static uint64_t shuffleSeed(const Input *in) {
  // The flag decides, not the value, so a given seed of 0 is used as it stands.
  return in->seedGiven ? (uint64_t)in->seed : kDefaultShuffleSeed;
}

// The default controls: for each part of the positives, `copies` of each
// drawn from order-4 chains fitted on that part (as the motif statistics
// draw theirs), so that the controls keep the part's 5-mer composition
// without copying its sites.
static void chainControls(const CodeSeqs &positives, const std::vector<uint8_t> &posPart, uint64_t seed,
                          int threads, ControlSet *out) {
  *out = ControlSet{};
  out->chain = true;
  int64_t n = (int64_t)positives.codes.size();
  // Taken from the whole input's size, so both parts get the same number of copies per sequence.
  out->copies = controlCopies(n);
  PartControls made[2];
  for (uint8_t p = 0; p < 2; p++) {
    CodeSeqs mine;
    for (size_t q = 0; q < positives.codes.size(); q++)
      if (posPart[q] == p) {
        mine.codes.push_back(positives.codes[q]);
        mine.lens.push_back(positives.lens[q]);
      }
    // Without a split part 1 is empty; made[1] then stays empty and adds nothing below. With no
    // positives at all this also keeps the division by n from being reached.
    if (mine.codes.empty()) continue;
    // The part's share of the overall cap, by its number of sequences: with 200 of 1000 held out,
    // part 1 may have a fifth of kMaxShuffledControls and part 0 four fifths. The product is
    // formed in 64 bits before the division, and a tiny part still gets 1.
    int64_t most = std::max<int64_t>(1, (int64_t)kMaxShuffledControls * (int64_t)mine.codes.size() / n);
    makeControls(mine, kChainControls, 0, out->copies, most, seed, p, threads, &made[p]);
  }
  // Both parts go into the store before any pointer into it is taken, since a later insert could
  // move the buffer and leave the pointers dangling.
  for (uint8_t p = 0; p < 2; p++) out->store.insert(out->store.end(), made[p].codes.begin(), made[p].codes.end());
  // Where the current part's codes begin in the store; starts[k] counts from the part's own
  // buffer. If part 0 has 5000 codes, a part 1 sequence with start 120 lies at 5120.
  size_t at = 0;
  for (uint8_t p = 0; p < 2; p++) {
    for (size_t k = 0; k < made[p].lens.size(); k++) {
      out->seqs.codes.push_back(out->store.data() + at + made[p].starts[k]);
      out->seqs.lens.push_back(made[p].lens[k]);
      out->part.push_back(p);
    }
    at += made[p].codes.size();
  }
}

// The controls of a test: the user's, shuffles with --shuffle-order, else
// chain draws where the input is large enough to fit the chains on (an
// order-4 chain fitted on a few thousand bases learns their words, sites
// included, and its draws carry them into the controls); shuffles below.
static void testControls(const Input *in, const CodeSeqs &positives, const std::vector<uint8_t> &posPart,
                         bool split, const CodeSeqs *user, int threads, ControlSet *out) {
  // The size is tested apart from split: scanSummary never splits, yet gets chain controls for a
  // large input.
  if (!user && !in->shuffleGiven && (int64_t)positives.codes.size() >= kEnrichSplitLeast)
    return chainControls(positives, posPart, shuffleSeed(in), threads, out);
  ControlSettings cs{shuffleSeed(in), in->shuffleOrder, kMaxShuffledControls, threads};
  enrichmentControls(positives, posPart, split, user, cs, out);
}

// held is read only when split is true. The chain flag is tested before copies, because chain
// controls have a copy count too; a count of 0 stands for the user's file.
static std::string controlsText(const Input *in, const ControlSet &c, int64_t positives, int64_t held,
                                bool split) {
  std::string s;
  // Counts both parts. For shuffles it is compared with copies times positives: 2 copies of 600
  // sequences make 1200, and a smaller total is described as one copy each of sequences spread
  // over the set.
  int64_t all = (int64_t)c.seqs.codes.size();
  if (split) appendf(s, "the %lld held-out of ", (long long)held);
  if (c.chain)
    appendf(s, "%lld sequences drawn from order-%d Markov chains fitted on both strands of the input "
            "sequences (%s, each as long as its sequence, its N positions kept; seed %llu)", (long long)all,
            kControlChainOrder, split ? "each part's own, of its sequences alike in GC content"
                                      : "of sequences alike in GC content",
            (unsigned long long)shuffleSeed(in));
  else if (c.copies == 0)
    appendf(s, "the %lld sequences of control sequence file %s%s", (long long)all,
            in->controlFileName ? in->controlFileName : "", split ? " (every fifth held out)" : "");
  else
    appendf(s, "%lld shuffled copies of the input sequences (%s, keeping the counts of every word "
            "of %d letters; shuffle seed %llu%s)", (long long)all,
            all < (int64_t)c.copies * positives ? "one each of sequences spread over the set"
                                                : (std::to_string(c.copies) + " of each sequence").c_str(),
            in->shuffleOrder,
            (unsigned long long)shuffleSeed(in), split ? "; a copy is held out with its sequence" : "");
  return s;
}

static std::string backgroundText(const std::array<double, 4> &f) {
  std::string s;
  appendf(s, "order 0, both strands of the input: A/T %.4f, C/G %.4f", f[0], f[1]);
  return s;
}

// Expects a fresh out: the text is appended to, and halfWidths is set only for centred input. The
// letters behind positives must outlive out, which keeps pointers to them for motifNotes.
void runEnrichment(const Input *in, const std::vector<MotifMatrix> &db, const CodeSeqs &positives,
                   const ControlSeqs *user, int threads, EnrichRun *out) {
  out->positives = positives;
  int64_t n = (int64_t)positives.codes.size();
  bool split = n >= kEnrichSplitLeast;
  out->part.assign((size_t)n, 0);
  // The same index rule as in inputSequences, so positives must be in input order for the held-out
  // sequences to get their mark.
  for (int64_t i = 0; i < n; i++) out->part[(size_t)i] = split && heldOutIndex(i);
  CodeSeqs mine;
  if (user) mine = userSeqs(*user);
  testControls(in, positives, out->part, split, user ? &mine : nullptr, threads, &out->controls);
  std::array<double, 4> bg = bothStrands(positives);
  if (in->centred) out->halfWidths = centralHalfWidths(longestOf(positives));
  makeMotifPanel(db, bg, enrichLevels(), threads, &out->panel);
  PassSeqs pos{&out->positives, out->part, true}, ctl{&out->controls.seqs, out->controls.part, false};
  PassCounts counts = countPass(out->panel, pos, ctl, out->halfWidths, threads);
  // Sequences per part, indexed by the part's number; without a split the second cells stay 0.
  int64_t p[2] = {0, 0}, c[2] = {0, 0};
  for (uint8_t x : out->part) p[x]++;
  for (uint8_t x : out->controls.part) c[x]++;
  out->result = enrichFromCounts(out->panel, counts, p, c, split, out->halfWidths);
  if (split)
    appendf(out->text.positives, "the %lld held-out sequences (every fifth of the %lld input sequences; "
            "the thresholds were chosen on the other %lld)", (long long)p[1], (long long)n, (long long)p[0]);
  else
    appendf(out->text.positives, "all %lld input sequences (fewer than %lld: the thresholds were chosen on "
            "them too, each p-value times the %zu levels)", (long long)n, (long long)kEnrichSplitLeast,
            enrichLevels().size());
  out->text.controls = controlsText(in, out->controls, n, c[1], split);
  out->text.background = backgroundText(bg);
}

// A candidate's best windows over the positives: chunk sums as the
// statistics add them, a window counting at its threshold (less the
// statistics' slack).
static void candidateCentrality(const WindowScorer &s, double least, const CodeSeqs &positives,
                                const std::vector<int> &halfWidths, CentralCounts *counts,
                                std::vector<int64_t> *offsets) {
  std::vector<uint16_t> codes;
  for (size_t q = 0; q < positives.codes.size(); q++) {
    int len = positives.lens[q];
    // Must come before the resize: a sequence shorter than the motif has no window, and its length
    // less k could go negative.
    if (len < s.width) continue;
    codes.resize((size_t)(len - s.k + 1));
    chunkCodes(positives.codes[q], len, s.k, codes.data());
    double best = least;
    int at = -1;
    for (int j = 0; j + s.width <= len; j++) {
      // Both strands are scored from the same forward codes; the reverse strand differs only in
      // its table.
      double sf = 0, sr = 0;
      for (int c = 0; c < s.chunks; c++) {
        uint16_t code = codes[(size_t)(j + s.at[c])];
        sf += s.fwd[(size_t)c * (size_t)s.entries + code];
        sr += s.rev[(size_t)c * (size_t)s.entries + code];
      }
      double v = std::max(sf, sr);
      // The first window counts from the threshold on, later ones only when strictly better, so
      // ties keep the leftmost. With least 5.0, scores 5.0, 7.2, 7.2 give the second window.
      if (v >= best && (at < 0 || v > best)) {
        best = v;
        at = j;
      }
    }
    if (at < 0) continue;
    addCentralSite(counts, halfWidths, len, s.width, at);
    // Twice the distance from the sequence's centre to the window's, which keeps half bases whole.
    // For length 100 and width 10, at 45 gives 0 and at 0 gives -90.
    offsets->push_back(2 * (int64_t)at + s.width - len);
  }
}

// The statistics' slack of a site at the threshold.
constexpr double kThresholdSlack = 1e-6;

RunNotes motifNotes(const Input *in, const std::vector<Motif *> &motifs, const RunStats *stats,
                    const CodeSeqs &positives, const std::vector<MotifMatrix> &db, const EnrichRun *run,
                    int threads) {
  RunNotes notes;
  notes.centred = in->centred != 0;
  notes.enrich = run != nullptr;
  int half = longestOf(positives) / 2;
  std::vector<int> halfWidths = centralHalfWidths(longestOf(positives));
  // Sized before the parallel loop; each task then writes only to its own slots, so no lock is
  // needed.
  notes.motifs.resize(motifs.size());
  std::vector<std::vector<ProbColumn>> queries(motifs.size());
  parallelFor((int)motifs.size(), threads, [&](int k) {
    Motif *m = motifs[(size_t)k];
    MotifNote &note = notes.motifs[(size_t)k];
    note.motif = m;
    Input at = motifSettings(in, stats, m);
    ColumnProbs p = columnProbs(m, &at, true);
    // Stored before the early returns below, since the matching at the end needs a query for every
    // motif, centred or not.
    queries[(size_t)k] = p;
    const MotifStats *st = statsOf(stats, m);
    if (!notes.centred || !st) return;
    note.centred = true;
    if (std::isnan(st->threshold)) return;  // no site: no best site anywhere
    WindowScorer s = makeScorer(p, stats->background);
    CentralCounts counts;
    std::vector<int64_t> offsets;
    candidateCentrality(s, st->threshold - kThresholdSlack, positives, halfWidths, &counts, &offsets);
    note.centralityLog10p = centralityLog10p(counts, halfWidths, &note.halfWidth);
    note.plot = centralitySvg(centralHistogram(offsets, half));
  });
  if (!run) return notes;
  const EnrichResult &r = run->result;
  std::vector<MotifMatrix> enriched;
  std::vector<std::string> plots;
  for (int k : r.byE) {
    const EnrichRow &row = r.rows[(size_t)k];
    // Relies on byE running from the smallest E up: the first row that misses the cut ends the
    // loop. Written as a negation, it also stops at a value that is not a number.
    if (!(row.log10E < log10(kEnrichedE))) break;
    // row.motif indexes the list the run was made with, so db must be that same list in the same
    // order.
    enriched.push_back(db[(size_t)row.motif]);
    if (run->result.centred)
      plots.push_back(centralitySvg(
          centralHistogram(bestSiteOffsets(run->panel, row.motif, row.level, run->positives), half)));
  }
  notes.enrichSection = enrichHtml(db, r, run->text, plots);
  if (enriched.empty()) return notes;
  std::vector<std::vector<MotifMatch>> found = matchMotifs(queries, enriched, 1, threads);
  // target is an index into enriched, not into db.
  for (size_t k = 0; k < motifs.size(); k++)
    if (!found[k].empty() && found[k][0].evalue < kNamedMatchE)
      notes.motifs[k].enrichedMatch = motifLabel(enriched[(size_t)found[k][0].target]);
  return notes;
}

void scanSummary(const Input *in, FILE *f, FILE *controlFile, const std::vector<MotifMatrix> &motifs,
                 const std::array<double, 4> &bg, int threads, FILE *out) {
  ControlSeqs read, user;
  readControlFile(f, in, false, &read);  // the scan reads both cases as bases
  if (controlFile) readControlFile(controlFile, in, in->maskLowercase, &user);
  // These point into read and user, which therefore live to the end of the function.
  CodeSeqs positives = userSeqs(read), mine;
  if (controlFile) mine = userSeqs(user);
  // Everything is in part 0: the level is fixed beforehand, so no sequences are set aside for
  // choosing it.
  std::vector<uint8_t> part(positives.codes.size(), 0);
  ControlSet controls;
  testControls(in, positives, part, false, controlFile ? &mine : nullptr, threads, &controls);
  MotifPanel panel;
  makeMotifPanel(motifs, bg, {in->scanP}, threads, &panel);
  PassCounts counts = countPass(panel, {&positives, part, true}, {&controls.seqs, controls.part, false}, {},
                                threads);
  int64_t p[2] = {(int64_t)positives.codes.size(), 0}, c[2] = {(int64_t)controls.seqs.codes.size(), 0};
  EnrichResult r = enrichFromCounts(panel, counts, p, c, false, {});
  EnrichText text;
  appendf(text.positives, "the %lld input sequences", (long long)p[0]);
  text.controls = controlsText(in, controls, p[0], 0, false);
  appendf(text.background, "order 0, A %.4f, C %.4f, G %.4f, T %.4f (the scan's)", bg[0], bg[1], bg[2], bg[3]);
  writeScanSummary(out, in, motifs, r, text);
}
