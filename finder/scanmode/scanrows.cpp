/*
 * Turns one task's hits into rows for the row files: the start of the table line, the site's
 * letters and, if asked for, the BED place. The line stops before the q-value, which needs the
 * p-values of the whole scan. writeScanRows adds it, and the site after it.
 */
#include "scanrows.h"

#include <algorithm>
#include <cmath>

#include "encoding.h"
#include "motiffile.h"
#include "scantable.h"
#include "seqplace.h"
#include "sitepvalue.h"
#include "textbuf.h"

void makeRows(const ScanSet &set, const std::vector<MotifMatrix> &motifs, size_t first, const FastaBatch &b,
              const ScanTask &t, const uint8_t *codes, const std::vector<ScanHit> &hits, bool bed,
              const std::vector<GenomeSpan> &spans, ScanTaskOut *o) {
  const SeqPiece &p = b.pieces[t.piece];
  const std::string &name = b.names[(size_t)(p.seq - b.firstSeq)];
  std::string shown = name.empty() ? firstWordOrNumber(name, p.seq + 1) : name;
  char site[kMaxMotifColumns + 1];
  ScanRow row;
  for (const ScanHit &h : hits) {
    const ScoreMatrix &m = set.mats[(size_t)h.matrix];
    const uint8_t *w = codes + h.start;
    bool reverse = h.matrix % 2 == 1;
    // The reverse strand is read backwards, each code complemented as 3 minus it: codes 0 1 2
    // (ACG) give CGT. A hit must cover no code 4, which would index before the letters.
    for (int i = 0; i < m.width; i++)
      site[i] = reverse ? kLetter[3 - w[m.width - 1 - i]] : kLetter[w[i]];
    site[m.width] = '\0';
    int64_t start = p.offset + (int64_t)t.from + h.start;  // from 0
    double pv = stepsPValue(m, h.steps);
    const MotifMatrix &mm = motifs[first + (size_t)h.matrix / 2];
    row.seq = p.seq;
    row.start = start;
    // Counted over all motifs: with first 10, hit matrix 3 becomes 23, the reverse strand of motif
    // 11, and halving it finds the motif again.
    row.matrix = (int32_t)(2 * first) + h.matrix;
    row.p = pv;
    row.width = m.width;
    row.head.clear();
    appendf(row.head, "%s\t%s\t%s\t%lld\t%lld\t%c\t%.3f\t%.3g\t", mm.id.c_str(),
            mm.name.empty() ? "NA" : tableCell(mm.name).c_str(), shown.c_str(), (long long)start + 1,
            (long long)start + m.width, reverse ? '-' : '+', windowScore(m, w), pv);
    row.site = site;
    row.bed = ScanRow::kNoBed;
    if (bed) {
      // A p-value of 1e-5 scores 50; zero has no logarithm and takes the cap.
      double score = pv > 0 ? std::min(1000.0, -10 * log10(pv)) : 1000.0;
      row.bedScore = (int)lround(score);
      row.bedReverse = reverse;
      row.bed = ScanRow::kPlaced;
      NamedPlace place;
      if (!spans.empty()) {
        row.chrom = spans[(size_t)p.seq].chrom;
        row.bedStart = spans[(size_t)p.seq].start + start;
      } else if (!p.last) {
        // The full name is kept, for writeScanRows to place.
        row.bed = ScanRow::kPlacedAtEnd;
        row.chrom = name;
      } else if (placeFromName(name, p.offset + (int64_t)(p.end - p.begin), &place)) {
        siteOnGenome(place, start, m.width, reverse, &row.bedStart, &row.bedReverse);
        row.chrom = place.chrom;
      } else {
        row.chrom = firstWordOrNumber(name, p.seq + 1);
        row.bedStart = start;
      }
    }
    appendScanRow(&o->rows, row);
    o->pvalues.push_back(pv);
  }
}
