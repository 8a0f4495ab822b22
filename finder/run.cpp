#include "run.h"

#include <cstdlib>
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

static void progress(const Input *in, bool jobToo, const char *message) {
  if (!in->quiet && (jobToo || in->local)) fputs(message, stdout);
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
  progress(in, false, "Print results.\n");
  bestResults(st->out, motifs, in, 1);
  std::vector<Motif *> reported = selectBest(motifs, in);
  RunStats stats;
  const RunStats *made = nullptr;
  if (in->keepLetters) {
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
    known.byMotif = matchMotifs(queries, st->known);
  }
  writeExtraOutputs(st->extras, in, shown, made, seqs, bglog, known.known ? &known : nullptr);
}

int finishUp(const struct timeval &start, FILE *out, ExtraOutputs *extras) {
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
  // A run whose report could not be written leaves the old extra outputs;
  // out stays open until then, for the message of a rename that fails.
  bool ok = flushChecked(out) && flushChecked(stdout);
  if (ok) commitExtraOutputs(*extras);
  ok = closeChecked(out) && ok;
  ok = flushChecked(stdout) && ok;
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  if (!input.local) startScript(input.jobID);
  return 0;
}
