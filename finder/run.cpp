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

#include "analysis.h"
#include "candidatestats.h"
#include "nullruns.h"
#include "searchrun.h"
#include "columns.h"
#include "enrichrun.h"
#include "extras.h"
#include "output.h"
#include "readinput.h"
#include "report.h"
#include "stagedoutput.h"
#include "threads.h"
#include "widths.h"
#include "usablewindows.h"

// The report's search: kept to the end of the program, which the outputs
// point into.
static SearchRun report;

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
  st->in.seqText = p.fasta.data();  // scan mode reads it twice
  st->in.seqTextLen = p.fasta.size();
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

// Several widths: the text report is the analysis's. After the threshold
// line of each width, one line naming the widths, then the distinct motifs
// (up to -r), the most significant first, each in the report's block at its
// own width with its sites (every window at its threshold).
static void reportSeveralWidths(const Input *in, FILE *out, const RunStats &stats,
                                const std::vector<Motif *> &distinct, const double *bglog) {
  for (size_t k = 1; k < in->widths.size(); k++) {
    Input at = *in;
    at.width = in->widths[k];
    writeThreshold(&at, out, bglog);
  }
  progress(in, false, "Print results.\n");
  fprintf(out, "The %d distinct motifs of widths %s, the most significant first:\n", (int)distinct.size(),
          widthList(in->widths).c_str());
  for (size_t n = 0; n < distinct.size(); n++) {
    Input at = motifSettings(in, &stats, distinct[n]);
    printMotif(out, distinct[n], &at, (int)n + 1);
    printAlignment(out, distinct[n]->head, &at);
    fputs("********************************\n", out);
  }
  fflush(out);
}

void runSearch(Input *in, Streams *st, bool reference) {
  int threads = threadCount(in->threads);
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
  int givenTop = in->topSeq, givenConfirm = in->confirmSeq;  // before the input clips them
  readInputFiles(in, &st->in, st->out, report.bglog, &report.seqs, threads);
  if (st->in.seqText) {  // the --peaks windows' text, split into the records
    std::string().swap(st->peaks.fasta);
    st->in.seqText = nullptr;
    st->in.seqTextLen = 0;
  }
  // Read before the search, so that a bad control file ends the run early.
  ControlSeqs controls;
  bool userControls = st->in.controlFile && in->keepLetters;
  if (userControls) {
    readControlFile(st->in.controlFile, in, in->maskLowercase, &controls);
    st->in.controlFile = nullptr;
    checkControlsUsable(controls, report.seqs, INT32_MAX, in);
  }
  // Several widths: the analysis searches them and makes the text report;
  // one width: the report's own search first.
  bool several = in->widths.size() > 1;
  std::vector<Motif *> reported;
  if (!several) {
    searchStages(in, &report, reference, threads, true);
    progress(in, false, "Print results.\n");
    bestResults(st->out, report.motifs, in, 1);
    reported = selectBest(report.motifs, in->mtfCand, in->reportNum);
  }
  RunStats stats;
  const RunStats *made = nullptr;
  AnalysisSetup setup;
  setup.in = in;
  setup.givenTop = givenTop;
  setup.givenConfirm = givenConfirm;
  setup.seqs = report.seqs;
  setup.bglog = report.bglog;
  setup.userControls = userControls ? &controls : nullptr;
  setup.reference = reference;
  setup.threads = threads;
  // Without -w the analysis searches its own widths from 500 sequences on.
  // In-sample E-values cannot be compared across widths; --all-candidates
  // lists the report's kind of motifs; below 500 sequences each width's
  // null candidates pooled cost the planted motifs of the tests two orders
  // of E (60 sequences: 1.7e-5 at width 10, 2e-3 over five widths): these
  // keep the report's width.
  bool own = in->widthGiven || in->inSample || in->allCandidates || in->seqNum < kHoldoutLeastSeqs;
  setup.widths = own ? in->widths : defaultAnalysisWidths();
  setup.talk = several;
  if (st->peaks.name) {
    setup.genome = st->peaks.genome;
    setup.peakWindows = &st->extras.spans;
  }
  std::vector<uint8_t> maskedLetters;
  ControlSeqs maskedControls;
  if (in->keepLetters && !in->inSample) maskLowComplexity(&setup, &maskedLetters, &maskedControls);
  if (in->keepLetters) {
    if (in->inSample)
      stats = inSampleStats(setup, report.motifs, reported);
    else if (in->seqNum >= kHoldoutLeastSeqs)
      stats = holdoutStats(setup);
    else
      stats = nullRunStats(setup, report.motifs, reported);
    made = &stats;
  }
  std::vector<Motif *> shown = shownMotifs(in, reported, made);
  std::vector<Motif *> listed = several ? distinctMotifs(stats, in->reportNum) : shown;
  if (made && !in->inSample) relistSites(listed, stats, setup);
  if (several) reportSeveralWidths(in, st->out, stats, listed, report.bglog);
  KnownMatches known;
  if (!st->known.empty()) {
    // Every candidate when the statistics show them all, else the motifs shown.
    std::vector<Motif *> compared = shown;
    if (made) {
      compared.clear();
      for (const MotifStats &c : made->cands) compared.push_back(c.motif);
    }
    std::vector<std::vector<ProbColumn>> queries;
    for (Motif *m : compared) {
      Input at = motifSettings(in, made, m);
      queries.push_back(columnProbs(m, &at, true));
    }
    known.known = &st->known;
    known.motifs.assign(compared.begin(), compared.end());
    known.byMotif = matchMotifs(queries, st->known, kMostMatches, threads);
  }
  RunNotes notes;
  if (in->keepLetters) {
    CodeSeqs all = inputSequences(report.seqs, nullptr);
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
  writeExtraOutputs(st->extras, in, shown, made, report.seqs, report.bglog, known.known ? &known : nullptr,
                    &notes);
}
