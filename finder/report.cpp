/*
 * Writes the text report: picks the best-scoring motifs, then prints each one's summary line, its
 * column table and, on request, its sites. The consensus strings must be filled before a motif is
 * printed, because printing recomputes the log-probabilities from the current counts. The summary
 * line and the table can therefore show different letters for one column. Selection copies
 * pointers only, so these steps change the candidates themselves.
 */
#include "report.h"

#include <cmath>
#include <utility>
#include <vector>

// Indexed by a set of bases with A, C, G, T as bits 1, 2, 4, 8: A with G is 5, giving R. The empty
// and the full set both give N.
const char kDegenerate[16] = {'N', 'A', 'C', 'M', 'G', 'R', 'S', 'V',
                              'T', 'W', 'Y', 'H', 'K', 'D', 'B', 'N'};
// Takes the same index as kDegenerate but holds the complement's letter: set 5 (A, G) gives Y, the
// code for C or T.
const char kRevDegenerate[16] = {'N', 'T', 'G', 'K', 'C', 'Y', 'S', 'B',
                                 'A', 'W', 'R', 'D', 'M', 'H', 'V', 'N'};
static const char kLetter[4] = {'A', 'C', 'G', 'T'};

// Probabilities 0.4, 0.1, 0.4, 0.1 give base 0 (A), as a tie keeps the earlier base, and set 1 + 4
// = 5. If no logp exceeds start, base stays 0.
void columnLetters(const Cell *col, double start, int *base, int *set) {
  double best = start;
  *base = 0;
  *set = 0;
  for (int b = 0; b < 4; b++) {
    if (exp(col[b].logp) > 0.25) *set += 1 << b;
    if (col[b].logp > best) {
      best = col[b].logp;
      *base = b;
    }
  }
}

void getConsensus(int width, Motif *m) {
  for (int i = 0; i < width; i++) {
    int base, set;
    columnLetters(m->cells[i], -1000, &base, &set);
    m->con[i] = kLetter[base];
    // Codes run A, C, G, T, so 3 - base is the complement; filling from the far end reverses the
    // order.
    m->rcon[width - 1 - i] = kLetter[3 - base];
    m->deg[i] = kDegenerate[set];
    m->rdeg[width - 1 - i] = kRevDegenerate[set];
  }
}

void printMotif(Motif *m, const Input *in, int rank) {
  FILE *out = in->out;
  int w = in->width;
  fprintf(out, "\nMotif %d: Wid %d; Score %.3f; Sites %d; Con %s; RCon %s\n", rank, w, m->score,
          m->siteNum, m->con, m->rcon);
  fputs("********************************\n", out);
  // The header's consensus came from the last evaluation; the table shows
  // the current counts.
  calcBlkLog(m->cells, m->siteNum, w, in->pseudo, in->pseudoSum);
  fputs("        A      C      G      T       Con  rCon Deg  rDeg \n", out);
  for (int i = 0; i < w; i++) {
    fprintf(out, "%-4d", i + 1);
    for (int b = 0; b < 4; b++) {
      double p = exp(m->cells[i][b].logp) * 100;
      // The extra blank keeps columns aligned: 5.00 and 25.00 both fill seven characters.
      if (p < 10)
        fprintf(out, "   %.2f", p);
      else
        fprintf(out, "  %.2f", p);
    }
    int base, set;
    columnLetters(m->cells[i], -100, &base, &set);
    fprintf(out, "      %c    %c    %c    %c\n", kLetter[base], kLetter[3 - base], kDegenerate[set],
            kRevDegenerate[set]);
  }
}

void printAlignment(const Align *head, const Input *in) {
  int w = in->width;
  std::vector<char> letters((size_t)w + 1);
  letters[w] = '\0';
  int site = 0;
  const Seq *prevSeq = nullptr;
  for (const Align *a = head; a; a = a->next) {
    for (int j = 0; j < w; j++) letters[j] = kLetter[a->codes[j]];
    // Numbering restarts whenever the sequence changes from one list entry to the next, so a
    // sequence's sites count up only while they are adjacent in the list.
    site = a == head || a->seq != prevSeq ? 1 : site + 1;
    prevSeq = a->seq;
    int pos = sitePos(a);
    // Reverse-strand positions are negative and count from the sequence's far end. They are
    // printed as the window's 1-based start on the forward strand: length 100, width 10 and pos -1
    // give 91.
    if (pos > 0)
      fprintf(in->out, "%s\tLen %d\tSite #%d\tf %d\n%s\n", a->seq->name, a->seq->len, site, pos,
              letters.data());
    else
      fprintf(in->out, "%s\tLen %d\tSite #%d\tr %d\n%s\n", a->seq->name, a->seq->len, site,
              pos + a->seq->len - w + 2, letters.data());
  }
}

std::vector<Motif *> selectBest(Motif **motifs, const Input *in) {
  // Slots that no seed reached take no part; the others keep array order.
  std::vector<Motif *> cand;
  for (int i = 0; i < in->mtfCand; i++)
    if (motifs[i]->seeded) cand.push_back(motifs[i]);
  int s = (int)cand.size();
  int r = in->reportNum < s ? in->reportNum : s;
  std::vector<Motif *> buf((size_t)r);
  // Ascending buffer: a new entry moves towards the end past every entry of
  // strictly lower score, so among equal scores the earlier candidate ranks
  // higher.
  for (int i = 0; i < r; i++) {
    buf[r - 1 - i] = cand[i];
    for (int j = r - i; j < r; j++) {
      if (!(buf[j]->score < buf[j - 1]->score)) break;
      std::swap(buf[j], buf[j - 1]);
    }
  }
  for (int i = r; i < s; i++) {
    // buf[0] is the worst motif kept, so a newcomer must beat it strictly and then moves up to its
    // place: 6 against 3, 5, 8 leaves 5, 6, 8.
    if (!(cand[i]->score > buf[0]->score)) continue;
    buf[0] = cand[i];
    for (int j = 1; j < r; j++) {
      if (!(buf[j]->score < buf[j - 1]->score)) break;
      std::swap(buf[j], buf[j - 1]);
    }
  }
  // The buffer ascends, so reading it backwards puts the best motif first.
  return std::vector<Motif *>(buf.rbegin(), buf.rend());
}

void bestResults(Motif **motifs, const Input *in, const Seq *seqs, int printSites) {
  (void)seqs;
  std::vector<Motif *> best = selectBest(motifs, in);
  int r = (int)best.size();
  fprintf(in->out, "The highest scoring %d motifs are:\n", r);
  for (int i = 0; i < r; i++) {
    getConsensus(in->width, best[i]);
    printMotif(best[i], in, i + 1);
    if (printSites) printAlignment(best[i]->head, in);
    fputs("********************************\n", in->out);
  }
  fflush(in->out);
}
