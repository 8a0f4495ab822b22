// The reported motifs' sites as a tab-separated table, one row per site, and
// as BED for a genome browser.
#pragma once
#include <cstdio>
#include <vector>

#include "bedfile.h"
#include "motif.h"
#include "motifstats.h"

// Log-likelihood ratio of a site: its log-likelihood under the motif's
// current logp minus its background log-likelihood (natural logarithms).
double siteLlr(const Align *a, const Motif *m, int width);

// Writes a '#' line naming the run (provenanceLine) and the header line,
// then for each reported motif in report order and
// each of its sites in list order: rank, consensus, sequence name (without
// its '>'; control characters, tabs included, become blanks), length,
// strand, 1-based forward-strand start, the site's letters and siteLlr.
// When spans holds the genome window of every sequence (in the order of
// seqs; empty otherwise), three more columns give the site on the genome:
// chromosome, 0-based start, end. Expects logp recomputed by the report.
// Write errors are the caller's.
// Each motif's sites are of its own width (its candidate's in stats, when
// given).
void writeSites(FILE *f, const Input *in, const std::vector<Motif *> &reported, const Seq *seqs,
                const std::vector<GenomeSpan> &spans, const RunStats *stats = nullptr);

// A "#" line naming the run (genome browsers pass over it), then the same
// sites as BED6 on the genome: chromosome, start, end, name (rank
// and consensus, "1-TGAATCCGTA"), score (siteLlr scaled so that the motif's
// best site is 1000, a site of llr 0 or below 0) and strand. spans as above,
// not empty.
void writeSitesBed(FILE *f, const Input *in, const std::vector<Motif *> &reported, const Seq *seqs,
                   const std::vector<GenomeSpan> &spans, const RunStats *stats = nullptr);
