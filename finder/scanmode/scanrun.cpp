#include "scanrun.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "blocksource.h"
#include "enrichrun.h"
#include "fatal.h"
#include "job.h"
#include "runend.h"
#include "motifbatches.h"
#include "provenance.h"
#include "scanbackground.h"
#include "scaninput.h"
#include "scanpass.h"
#include "scantable.h"
#include "threads.h"

namespace {

// Row files (one a batch of motifs) held open at most, before they are
// merged into one.
constexpr size_t kMostRowFiles = 32;

}  // namespace

int runScan(Input *in, Streams *st) {
  int threads = threadCount(in->threads);
  FILE *out = st->out == stderr ? stdout : st->out;
  // The input is read again from its name: once for the counts (when they
  // are the background), once for each batch of motifs, each a stream of
  // its own. Standard input has not been read yet: it is opened again as it
  // is, or kept in a file when it is read more than once.
  fclose(st->in.seqFile);
  st->in.seqFile = nullptr;
  std::array<double, 4> f = scanBackground(in, st, threads);
  const std::vector<MotifMatrix> &motifs = st->scanMotifs;
  ScanPlan plan;
  plan.in = in;
  plan.files = &st->in;
  plan.threads = threads;
  int maxWidth = 0;
  for (const MotifMatrix &m : motifs) maxWidth = std::max(maxWidth, (int)m.cols.size());
  plan.carry = (size_t)maxWidth - 1;
  plan.motifs = &motifs;
  FILE *bed = st->extras.scanBed.f;
  plan.bed = bed != nullptr;
  plan.spans = &st->extras.spans;
  ScanRows rows;
  for (size_t next = 0; next < motifs.size();) {
    size_t first = next;
    ScanSet set = nextMotifBatch(motifs, &next, f, in->scanP, threads);
    if (first == 0 && next < motifs.size() && !st->in.seqText && strcmp(in->seqFileName, "-") == 0)
      plan.spooled = spoolStandardInput();
    scanMotifBatch(plan, &set, first, &rows);
    combineRowFiles(&rows.parts, kMostRowFiles);
  }
  if (plan.spooled >= 0) close(plan.spooled);
  fprintf(out, "# %s\n", provenanceLine(provenance(in)).c_str());
  fputs("motif_id\tmotif_alt_id\tsequence_name\tstart\tstop\tstrand\tscore\tp-value\tq-value\tmatched_sequence\n",
        out);
  writeScanRows(rows.parts, &rows.counts, rows.lengths, motifs, out, bed);
  if (st->extras.scanSummary.f) {
    // Plain or gzip, as the scan read it; the --peaks windows from memory.
    FILE *again = st->in.seqText ? fmemopen(const_cast<char *>(st->in.seqText), st->in.seqTextLen, "rb")
                                 : openBlockStream(in->seqFileName);
    if (!again) errorExit("Can't open input sequence file.");
    FILE *controls = st->in.controlFile;
    st->in.controlFile = nullptr;  // read and closed with the input
    scanSummary(in, again, controls, motifs, f, threads, st->extras.scanSummary.f);
    if (!finishStaged(&st->extras.scanSummary))
      errorExit("Write error: the scan summary could not be written completely.");
  }
  if (bed && !finishStaged(&st->extras.scanBed))
    errorExit("Write error: the BED file could not be written completely.");
  RunEnding how;
  how.table = out;
  return endRun(st, in, how);
}
