// The known-motif enrichment of a run (--enrich, --enrich-tsv), the
// centrality of its motifs (--peaks, --centred) and the scan's summary
// (--scan-summary): the driver between the run and the enrichment test.
#pragma once
#include <array>
#include <cstdio>
#include <vector>

#include "enrichcontrols.h"
#include "enrichment.h"
#include "enrichout.h"
#include "motifnotes.h"
#include "motifstats.h"
#include "readinput.h"

struct EnrichRun {
  CodeSeqs positives;          // every input sequence, in input order
  std::vector<uint8_t> part;   // 1: held out
  ControlSet controls;
  MotifPanel panel;
  EnrichResult result;
  EnrichText text;
  std::vector<int> halfWidths;  // empty when the input is not centred
};

// Every input sequence in input order: seqs, with the held-out ones (every
// fifth) put back in their places.
CodeSeqs inputSequences(const Seq *seqs, const Seq *held);

// The test of every database motif against the run's controls (the user's,
// else shuffled copies).
void runEnrichment(const Input *in, const std::vector<MotifMatrix> &db, const CodeSeqs &positives,
                   const ControlSeqs *user, int threads, EnrichRun *out);

// The notes of the motifs the outputs show (the statistics' candidates, or
// the shown ones): the centrality of each when centred, the enriched known
// motif each matches when run is not null, and the page's section.
RunNotes motifNotes(const Input *in, const std::vector<Motif *> &motifs, const RunStats *stats,
                    const CodeSeqs &positives, const std::vector<MotifMatrix> &db, const EnrichRun *run,
                    int threads);

// The scan's summary: every scanned motif counted on the input (read again
// from f, closed) and the controls, at the scan's cut under background bg.
void scanSummary(const Input *in, FILE *f, FILE *controlFile, const std::vector<MotifMatrix> &motifs,
                 const std::array<double, 4> &bg, int threads, FILE *out);
