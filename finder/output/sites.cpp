/*
 * Writes the aligned sites of the reported motifs as a table and as BED, scoring both with
 * siteLlr. Genome positions come from the spans when these are given, through a map from each
 * sequence to its window. Without spans the table leaves the genome columns out, while the BED
 * output tries the sequence's name and then falls back to positions in the sequence. Consensus
 * strings and logp must be up to date before either writer runs.
 */
#include "sites.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "encoding.h"
#include "provenance.h"
#include "seqplace.h"
#include "textbuf.h"

// Positive when the motif explains the site better than the background does; a site 100 times
// likelier under the motif gets ln 100, about 4.6.
double siteLlr(const Align *a, const Motif *m, int width) {
  return seqMtfScore(a->codes, width, m->cells) - a->bgScore;
}

// Each sequence's genome window, found from the sequence a site lies in.
static std::unordered_map<const Seq *, const GenomeSpan *> spanOf(const Seq *seqs,
                                                                  const std::vector<GenomeSpan> &spans) {
  std::unordered_map<const Seq *, const GenomeSpan *> m;
  size_t k = 0;
  // Sequences and windows are paired purely by order, so spans must follow the order of the list.
  for (const Seq *s = seqs; s && k < spans.size(); s = s->next) m[s] = &spans[k++];
  return m;
}

// A site's bases on the genome: [*start, *start + width).
static const GenomeSpan *onGenome(const std::unordered_map<const Seq *, const GenomeSpan *> &m,
                                  const Align *a, int w, bool *fwd, int64_t *start) {
  // at() throws for a sequence without a window, so each sequence with a site needs one. siteStart
  // counts from 1, hence the minus 1 below: a window starting at 5000 and a site at 11 give 5010.
  const GenomeSpan *g = m.at(a->seq);
  *start = g->start + siteStart(a, w, fwd) - 1;
  return g;
}

void writeSites(FILE *f, const Input *in, const std::vector<Motif *> &reported, const Seq *seqs,
                const std::vector<GenomeSpan> &spans, const RunStats *stats) {
  fprintf(f, "# %s\n", provenanceLine(provenance(in)).c_str());
  bool genome = !spans.empty();
  std::unordered_map<const Seq *, const GenomeSpan *> where = spanOf(seqs, spans);
  fputs(genome ? "rank\tconsensus\tsequence\tlength\tstrand\tstart\tsite\tllr\tchrom\tchromStart\tchromEnd\n"
               : "rank\tconsensus\tsequence\tlength\tstrand\tstart\tsite\tllr\n",
        f);
  std::string letters;
  for (size_t r = 0; r < reported.size(); r++) {
    const Motif *m = reported[r];
    int w = widthOf(stats, m, in->width);
    // Resized per motif, since widths can differ between motifs.
    letters.assign((size_t)w, ' ');
    for (const Align *a = m->head; a; a = a->next) {
      for (int j = 0; j < w; j++) letters[j] = kLetter[a->codes[j]];
      bool fwd;
      int start = siteStart(a, w, &fwd);
      const char *name = a->seq->name[0] == '>' ? a->seq->name + 1 : a->seq->name;
      fprintf(f, "%zu\t%s\t%s\t%d\t%c\t%d\t%s\t%.6f", r + 1, m->con, tableCell(name).c_str(), a->seq->len,
              fwd ? '+' : '-', start, letters.c_str(), siteLlr(a, m, w));
      if (genome) {
        int64_t at;
        const GenomeSpan *g = onGenome(where, a, w, &fwd, &at);
        fprintf(f, "\t%s\t%lld\t%lld", g->chrom.c_str(), (long long)at, (long long)(at + w));
      }
      fputc('\n', f);
    }
  }
}

// Where a site of a sequence not cut from the genome by --peaks lies: on
// the genome when the sequence's name places it there, else in the
// sequence, named by its first word.
static void siteInPlace(const Align *a, int w, int64_t number, std::string *chrom, int64_t *at, bool *fwd) {
  const char *name = a->seq->name[0] == '>' ? a->seq->name + 1 : a->seq->name;
  // Turned from 1-based to 0-based, as both BED and siteOnGenome count from 0.
  int64_t start = siteStart(a, w, fwd) - 1;
  NamedPlace p;
  if (placeFromName(name, a->seq->len, &p)) {
    bool reverse;
    // This function speaks of forward and siteOnGenome of reverse, so the flag is negated on the
    // way in and out. A forward site in a sequence named with "(-)" ends up on the reverse strand.
    siteOnGenome(p, start, w, !*fwd, at, &reverse);
    *fwd = !reverse;
    *chrom = p.chrom;
  } else {
    *at = start;
    *chrom = firstWordOrNumber(name, number);
  }
}

void writeSitesBed(FILE *f, const Input *in, const std::vector<Motif *> &reported, const Seq *seqs,
                   const std::vector<GenomeSpan> &spans, const RunStats *stats) {
  std::unordered_map<const Seq *, const GenomeSpan *> where = spanOf(seqs, spans);
  std::unordered_map<const Seq *, int64_t> number;
  int64_t k = 0;
  // Counts all sequences, with or without sites, so that a fallback name such as seq7 gives the
  // place in the input.
  for (const Seq *s = seqs; s; s = s->next) number[s] = ++k;
  fprintf(f, "# %s\n", provenanceLine(provenance(in)).c_str());  // a comment to genome browsers
  for (size_t r = 0; r < reported.size(); r++) {
    const Motif *m = reported[r];
    int w = widthOf(stats, m, in->width);
    double best = 0;
    // The best score must be known before the first row can be scaled, hence two walks over the
    // list. Starting from 0 leaves best at 0 when no site scores above it, and the test below then
    // avoids the division.
    for (const Align *a = m->head; a; a = a->next) best = std::max(best, siteLlr(a, m, w));
    for (const Align *a = m->head; a; a = a->next) {
      bool fwd;
      int64_t at;
      std::string chrom;
      if (spans.empty())
        siteInPlace(a, w, number.at(a->seq), &chrom, &at, &fwd);
      else
        chrom = onGenome(where, a, w, &fwd, &at)->chrom;
      double llr = siteLlr(a, m, w);
      // With a best of 12.5, a site of llr 10 scores 1000 * 10 / 12.5 = 800. The cap keeps
      // rounding error from passing BED's maximum of 1000.
      int score = best > 0 && llr > 0 ? (int)lround(std::min(1000.0, 1000.0 * llr / best)) : 0;
      fprintf(f, "%s\t%lld\t%lld\t%zu-%s\t%d\t%c\n", chrom.c_str(), (long long)at,
              (long long)(at + w), r + 1, m->con, score, fwd ? '+' : '-');
    }
  }
}
