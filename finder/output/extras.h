// The extra outputs beside the text report: MEME motif file, site table,
// HTML page, logo files, site BED and the FASTA of a --peaks input. Each is asked for with a long option, opened (or
// checked) when the option is met, and written after the text report.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "bedfile.h"
#include "knownmatches.h"
#include "motifnotes.h"
#include "motifstats.h"
#include "stagedoutput.h"

// The extra outputs asked for: each written beside its file and put in its
// place only once the run is complete (f null when not asked for), and the
// logo directory (null when not asked for) with its files once written.
struct ExtraOutputs {
  StagedOutput meme;              // --meme
  StagedOutput sites;             // --sites
  StagedOutput html;              // --html
  StagedOutput summary;           // --summary
  StagedOutput scanBed;           // --scan-bed (scan mode)
  const char *logoDir = nullptr;  // --logos
  std::vector<StagedOutput> logos;
  StagedOutput fasta;             // --write-fasta: written when the input is made
  StagedOutput sitesBed;          // --sites-bed
  StagedOutput enrichTsv;         // --enrich-tsv
  StagedOutput scanSummary;       // --scan-summary (scan mode)
  // With --peaks: the genome window of each sequence, in input order (empty
  // otherwise), for the sites' genome coordinates.
  std::vector<GenomeSpan> spans;
};

// The files of the extra outputs (the logos aside).
inline std::vector<StagedOutput *> extraFiles(ExtraOutputs &x) {
  return {&x.meme, &x.sites, &x.html, &x.summary, &x.sitesBed, &x.fasta, &x.scanBed, &x.enrichTsv, &x.scanSummary};
}

// Whether an output asked for shows the motifs' significance (the MEME
// file's E-values, the page's summary, the summary table), or the distinct
// motifs: only then are the statistics made.
bool wantsStats(const ExtraOutputs &x, const Input *in);

// --logos: creates the directory when missing (now, like an output file, so
// that a bad directory is refused before the search runs) and checks that
// files can be made in it. False, with errno set, when it cannot be used. The files of the
// other extra outputs are opened by the option parser with the report's.
bool makeLogoDir(const char *dir);

// The name of logo file `rank` (from 1) of the --logos directory, or of its
// reverse complement.
std::string logoFileName(const char *dir, int rank, bool reverse);

// Writes every extra output that was asked for, for the motifs shown (the
// reported ones in report order, or the distinct ones; their consensus
// strings filled), with their statistics when stats is not null (the
// summary table only then) and their known matches when --known was given,
// each to its temporary. A file that cannot be written completely ends the
// run through errorExit, every old file as it was.
void writeExtraOutputs(ExtraOutputs &x, const Input *in, const std::vector<Motif *> &shown,
                       const RunStats *stats, const Seq *seqs, const double *bglog,
                       const KnownMatches *known = nullptr, const RunNotes *notes = nullptr);

// Puts the written outputs in place, together, once the run is complete. A
// rename that fails ends the run through errorExit.
void commitExtraOutputs(ExtraOutputs &x);
