#include "run.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include "fatal.h"
#include "job.h"

#include "bgscore.h"
#include "candidatestats.h"
#include "bgstage.h"
#include "columns.h"
#include "enrichrun.h"
#include "extras.h"
#include "output.h"
#include "readinput.h"
#include "report.h"
#include "scan.h"
#include "scanstage.h"
#include "seeds.h"
#include "seedstage.h"
#include "stagedoutput.h"
#include "threads.h"
#include "widths.h"
#include "usablewindows.h"

Seq *seqs = nullptr;
double bglog[340];
Motif **motifs = nullptr;
Motif *mtf = nullptr;

#ifndef TOLVEX_CONTACT_NAME
#define TOLVEX_CONTACT_NAME "the Tolvex maintainers"
#endif
#ifndef TOLVEX_CONTACT_ADDRESS
#define TOLVEX_CONTACT_ADDRESS "tolvex@example.org"
#endif

void printBanner(FILE *out) {
  fputs("*************************************** \n"
        "*                                     * \n"
        "*         Tolvex Search Result        * \n"
        "*                                     * \n"
        "*************************************** \n\n",
        out);
}

// On standard output, unless the report is there (-o -).
static void progress(const Input *in, bool jobToo, const char *message) {
  if (!in->quiet && (jobToo || in->local)) fputs(message, in->reportOnStdout ? stderr : stdout);
}

void readPeakInput(Input *in, Streams *st) {
  PeakInput &p = st->peaks;
  if (!p.file) return;
  if (st->scanMotifs.empty()) {
    p.recordWidth = in->width;
    p.recordLetters = in->keepLetters != 0;
  }
  st->in.seqFile = loadPeaks(&p, &st->extras.spans);
  in->seqFileName = p.name;
  in->seqText = p.fasta.data();  // scan mode reads it twice
  in->seqTextLen = p.fasta.size();
  in->genomeFileName = p.genome;
  in->peakSize = p.size;
  StagedOutput &fa = st->extras.fasta;
  if (fa.f) {
    fwrite(p.fasta.data(), 1, p.fasta.size(), fa.f);
    if (!finishStaged(&fa)) errorExit("Write error: the FASTA file could not be written completely.");
  }
}

// Controls whose windows are nearly all N (or masked) would give every
// motif a significance it does not have: refused, naming the file.
static void checkControlsUsable(const ControlSeqs &controls, const Seq *positives, int most, const Input *in) {
  int64_t pos = 0, ctl = 0;
  for (int n = 0; positives && n < most; positives = positives->next, n++)
    pos += usableWindows(positives->letters, positives->len, in->width);
  for (size_t k = 0; k < controls.lens.size(); k++)
    ctl += usableWindows(controls.codes.data() + controls.starts[k], controls.lens[k], in->width);
  if (ctl * kControlShare < pos)
    errorExit("Control sequence file %s has too few usable bases: %lld windows of %d bases without N or "
              "masked letters, under a tenth of the positive sequences' %lld.",
              in->controlFileName ? in->controlFileName : "", (long long)ctl, in->width, (long long)pos);
}

// The search of in->width: window scores, the candidate array, seeds,
// scanning and kRefinePasses refinement passes, into the globals.
static void searchWidth(Input *in, bool reference, int threads) {
  if (reference)
    wholeBgScore(seqs, bglog, in);
  else
    wholeBgScoreFast(seqs, bglog, in, threads);
  motifs = static_cast<Motif **>(calloc((size_t)in->mtfCand, sizeof(Motif *)));
  if (!motifs) errorExit("Out of memory.");
  for (int i = 0; i < in->mtfCand; i++) initMotif(&motifs[i], in->width);
  initMotif(&mtf, in->width);
  progress(in, false, "Find candidate motifs.\n");
  if (reference)
    findCandidateMtf(in, seqs, motifs, &mtf);
  else
    findCandidateMtfFast(in, seqs, motifs, threads);
  progress(in, false, "Scan all inputs using candidate motifs.\n");
  // The fast path refines each candidate right after scanning it.
  if (reference)
    scanning(seqs, in, motifs);
  else
    scanAndRefineFast(seqs, in, bglog, motifs, kRefinePasses, threads);
  progress(in, false, "Refine candidate motifs.\n");
  if (reference)
    for (int pass = 0; pass < kRefinePasses; pass++) refine(in, motifs);
}

// The candidate arrays and scratch motifs of a run of several widths, one of
// each a width: what the report and the statistics point into stays held
// until the process ends, as the one width's array is by the globals. Made
// once and never destroyed, so that they are still held when the process
// ends (a static vector's own buffer would go first).
struct WidthMotifs {
  std::vector<Motif **> arrays;
  std::vector<Motif *> scratch;
};
static WidthMotifs *widthMotifs = nullptr;

// The seed flags of the top sequences cleared for the next width's seeds:
// the windows of the first (smallest) width, the ones the records have room
// for.
static void clearSeedFlags(Seq *s, int top, int readWidth) {
  for (int n = 0; s && n < top; s = s->next, n++) {
    int nWin = windowCount(s->len, readWidth);
    if (s->fwdUsed) memset(s->fwdUsed, 0, (size_t)nWin);
    if (s->revUsed) memset(s->revUsed, 0, (size_t)nWin);
  }
}

// Several widths (the records read for the smallest, in->width): each width's
// search in turn, its threshold line after the first, its reported motifs
// and their statistics; then one line naming the widths and every width's
// report blocks in one list, the most significant first (by the statistics'
// E; equal E, or none, by width, then by report rank).
static void searchSeveralWidths(Input *in, FILE *out, bool reference, int threads, const Seq *held,
                                const ControlSeqs *controls) {
  struct WidthRun {
    Input in;
    std::vector<Motif *> reported;
    RunStats stats;
  };
  std::vector<WidthRun> runs(in->widths.size());
  for (size_t k = 0; k < runs.size(); k++) {
    WidthRun &r = runs[k];
    r.in = *in;
    r.in.width = in->widths[k];
    r.in.scanCut = log(10.0 * r.in.width);
    if (k > 0) {
      writeThreshold(&r.in, out, bglog);
      clearSeedFlags(seqs, in->topSeq, in->width);
    }
    searchWidth(&r.in, reference, threads);
    if (!widthMotifs) widthMotifs = new WidthMotifs;
    widthMotifs->arrays.push_back(motifs);
    widthMotifs->scratch.push_back(mtf);
    r.reported = selectBest(motifs, &r.in);
    // The consensus of the last evaluation, as the report of one width has
    // it; the statistics recompute the columns.
    for (Motif *m : r.reported) getConsensus(r.in.width, m);
    r.stats = makeRunStats(&r.in, motifs, r.reported, seqs, held, controls, threads);
  }
  std::vector<RankedMotif> all;
  std::vector<std::pair<size_t, size_t>> where;  // (width, report rank - 1) of each
  for (size_t k = 0; k < runs.size(); k++)
    for (size_t i = 0; i < runs[k].reported.size(); i++) {
      const MotifStats *s = statsOf(&runs[k].stats, runs[k].reported[i]);
      all.push_back({runs[k].in.width, (int)i + 1, s ? s->log10E : NAN});
      where.push_back({k, i});
    }
  progress(in, false, "Print results.\n");
  fprintf(out, "The %d motifs of widths %s (up to %d a width), the most significant first:\n",
          (int)all.size(), widthList(in->widths).c_str(), in->reportNum);
  std::vector<size_t> order = orderAcrossWidths(all);
  for (size_t n = 0; n < order.size(); n++) {
    WidthRun &r = runs[where[order[n]].first];
    Motif *m = r.reported[where[order[n]].second];
    printMotif(out, m, &r.in, (int)n + 1);
    printAlignment(out, m->head, &r.in);
    fputs("********************************\n", out);
  }
  fflush(out);
}

void runSearch(Input *in, Streams *st, bool reference) {
  int threads = in->threads > 0 ? in->threads : cpuCount();
#ifdef __GLIBC__
  // The records are made on every thread at once. Each growth of a heap
  // holds off every page fault of the process while it lasts, so the heaps
  // grow in large steps (only the pages used count as memory). Under a cap
  // on the address space or the data (ulimit -v, -d) a step is at most a
  // sixteenth of it: a step that cannot be mapped fails the allocation that
  // asked for it, however small.
  rlim_t pad = 64 << 20;
  for (int limit : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit r;
    if (getrlimit(limit, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur / 16 < pad)
      pad = r.rlim_cur / 16;
  }
  mallopt(M_TOP_PAD, (int)pad);
#endif
  progress(in, true, "Read input.\n");
  if (st->peaks.name) {
    char line[120];
    snprintf(line, sizeof line, "Windows: %lld, clipped at a chromosome end: %lld.\n",
             (long long)st->peaks.windows, (long long)st->peaks.clipped);
    progress(in, true, line);
  }
  Seq *held = nullptr;  // the held-out sequences of --holdout
  readInputFiles(in, &st->in, st->out, bglog, &seqs, threads, in->holdout ? &held : nullptr);
  if (in->seqText) {  // the --peaks windows' text, split into the records
    std::string().swap(st->peaks.fasta);
    in->seqText = nullptr;
    in->seqTextLen = 0;
  }
  if (in->holdout && !st->extras.spans.empty()) {  // the sites lie in the searched windows only
    std::vector<GenomeSpan> searched;
    for (size_t k = 0; k < st->extras.spans.size(); k++)
      if (k % 5 != 4) searched.push_back(st->extras.spans[k]);
    st->extras.spans.swap(searched);
  }
  // Read before the search, so that a bad control file ends the run early.
  ControlSeqs controls;
  bool userControls = st->in.controlFile && in->keepLetters;
  if (userControls) {
    readControlFile(st->in.controlFile, in, &controls);
    st->in.controlFile = nullptr;
    checkControlsUsable(controls, held ? held : seqs, held ? INT32_MAX : in->confirmSeq, in);
  }
  if (in->widths.size() > 1) {
    searchSeveralWidths(in, st->out, reference, threads, held, userControls ? &controls : nullptr);
    return;
  }
  searchWidth(in, reference, threads);
  progress(in, false, "Print results.\n");
  bestResults(st->out, motifs, in, 1);
  std::vector<Motif *> reported = selectBest(motifs, in);
  RunStats stats;
  const RunStats *made = nullptr;
  if (wantsStats(st->extras, in)) {
    stats = makeRunStats(in, motifs, reported, seqs, held, userControls ? &controls : nullptr, threads);
    made = &stats;
  }
  std::vector<Motif *> shown = shownMotifs(in, reported, made);
  KnownMatches known;
  if (!st->known.empty()) {
    // Every candidate when the statistics show them all, else the motifs shown.
    std::vector<Motif *> compared = shown;
    if (made) {
      compared.clear();
      for (const MotifStats &c : made->cands) compared.push_back(c.motif);
    }
    std::vector<std::vector<ProbColumn>> queries;
    for (Motif *m : compared) queries.push_back(columnProbs(m, in, true));
    known.known = &st->known;
    known.motifs.assign(compared.begin(), compared.end());
    known.byMotif = matchMotifs(queries, st->known, kMostMatches, threads);
  }
  RunNotes notes;
  if (in->keepLetters) {
    CodeSeqs all = inputSequences(seqs, held);
    EnrichRun enrich;
    if (!st->enrich.empty()) {
      progress(in, false, "Test the known motifs for enrichment.\n");
      runEnrichment(in, st->enrich, all, userControls ? &controls : nullptr, threads, &enrich);
      if (st->extras.enrichTsv.f) {
        writeEnrichTsv(st->extras.enrichTsv.f, in, st->enrich, enrich.result, enrich.text);
        if (!finishStaged(&st->extras.enrichTsv))
          errorExit("Write error: the enrichment table could not be written completely.");
      }
    }
    std::vector<Motif *> noted = shown;
    if (made) {
      noted.clear();
      for (const MotifStats &c : made->cands) noted.push_back(c.motif);
    }
    notes = motifNotes(in, noted, made, all, st->enrich, st->enrich.empty() ? nullptr : &enrich, threads);
  }
  writeExtraOutputs(st->extras, in, shown, made, seqs, bglog, known.known ? &known : nullptr, &notes);
}

int finishUp(const struct timeval &start, Streams *st) {
  FILE *out = st->out;
  if (input.local) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    long elapsed = (long)(now.tv_sec - start.tv_sec);
    fprintf(out, "Total time %d:%d:%d.\n", (int)(elapsed / 3600), (int)(elapsed % 3600 / 60),
            (int)(elapsed % 60));
    fflush(out);
  } else {
    fputs("\nThanks for using Tolvex. \n", out);
    fprintf(out, "For questions, please contact %s at %s.\n", TOLVEX_CONTACT_NAME,
            TOLVEX_CONTACT_ADDRESS);
  }
  return endRun(st);
}

int endRun(Streams *st) {
  // A run whose report could not be written leaves the old report and the
  // old extra outputs; the report goes in place first, then the others.
  bool ok = flushChecked(stdout);
  if (ok) {
    ok = closeReport(st);
    if (ok) commitExtraOutputs(st->extras);
  } else {
    discardStaged(&st->report);
  }
  ok = flushChecked(stdout) && ok;
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  if (!input.local) startScript(input.jobID);
  return 0;
}
