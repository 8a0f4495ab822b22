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
  readInputFiles(in, &st->in, st->out, bglog, &seqs, threads);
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
  KnownMatches known;
  if (!st->known.empty()) {
    std::vector<std::vector<ProbColumn>> queries;
    for (Motif *m : reported) queries.push_back(columnProbs(m, in, true));
    known.known = &st->known;
    known.byMotif = matchMotifs(queries, st->known);
  }
  writeExtraOutputs(st->extras, in, reported, seqs, bglog, known.known ? &known : nullptr);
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
