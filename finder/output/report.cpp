/*
 * Ranks the seeded candidates by score and prints the best as text blocks. bestResults drives the
 * rest: selectBest picks, getConsensus fills the strings, printMotif writes the header and table,
 * and printAlignment lists the sites if asked. The order matters, because the strings are taken
 * from logp as it stands and printMotif then recomputes logp in the motif's own cells, which later
 * readers of those cells see.
 */
#include "report.h"

#include <cmath>
#include <vector>

#include "candidates.h"
#include "encoding.h"

// Indexed by the sum of the set's bits: A and G give 1 + 4 = 5, which is R here and Y in the
// complementary table. Index 0, no base above 0.25, reads N like the full set.
const char kDegenerate[16] = {'N', 'A', 'C', 'M', 'G', 'R', 'S', 'V',
                              'T', 'W', 'Y', 'H', 'K', 'D', 'B', 'N'};
const char kRevDegenerate[16] = {'N', 'T', 'G', 'K', 'C', 'Y', 'S', 'B',
                                 'A', 'W', 'R', 'D', 'M', 'H', 'V', 'N'};

// For probabilities 0.4, 0.3, 0.2, 0.1 the base is 0 (A) and the set 1 + 2 = 3, printed as M.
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
    // Base codes are ordered so that 3 - base is the complement, and filling from the far end
    // reverses the string. No terminator is written here, so the buffers must already hold a zero
    // at index width.
    m->rcon[width - 1 - i] = kLetter[3 - base];
    m->deg[i] = kDegenerate[set];
    m->rdeg[width - 1 - i] = kRevDegenerate[set];
  }
}

void printMotif(FILE *out, Motif *m, const Input *in, int rank) {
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
      // The extra blank keeps the columns aligned: 9.50 takes three blanks and 25.00 two.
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

void printAlignment(FILE *out, const Align *head, const Input *in) {
  int w = in->width;
  std::vector<char> letters((size_t)w + 1);
  letters[w] = '\0';
  int site = 0;
  const Seq *prevSeq = nullptr;
  for (const Align *a = head; a; a = a->next) {
    for (int j = 0; j < w; j++) letters[j] = kLetter[a->codes[j]];
    // The number restarts whenever the sequence differs from the previous site's, so the sites of
    // a sequence must be adjacent in the list to be counted through: sequences X, X, Y give 1, 2,
    // 1.
    site = a == head || a->seq != prevSeq ? 1 : site + 1;
    prevSeq = a->seq;
    bool forward;
    int start = siteStart(a, w, &forward);
    fprintf(out, "%s\tLen %d\tSite #%d\t%c %d\n%s\n", a->seq->name, a->seq->len, site,
            forward ? 'f' : 'r', start, letters.data());
  }
}

std::vector<Motif *> selectBest(Motif **motifs, int mtfCand, int most) {
  // Slots that no seed reached take no part; the others keep array order.
  std::vector<Motif *> cand;
  for (int i = 0; i < mtfCand; i++)
    if (motifs[i]->seeded) cand.push_back(motifs[i]);
  int s = (int)cand.size();
  // Fewer seeded candidates than asked for shorten the result; with none it is empty.
  int r = most < s ? most : s;
  std::vector<Motif *> buf((size_t)r);
  // An ascending buffer kept by the candidate list's rule: the first r
  // candidates fill it from its end, each placed at the front of those
  // already in; every later one is offered.
  auto scoreOf = [](const Motif *m) { return m->score; };
  for (int i = 0; i < r; i++) placeAscending(buf.data() + (r - 1 - i), i + 1, cand[i], scoreOf);
  for (int i = r; i < s; i++) offerAscending(buf.data(), r, cand[i], scoreOf);
  // Reading the ascending buffer backwards puts the best first: with most 3 and scores 5, 7, 6, 9
  // the buffer ends as 6, 7, 9 and the result is 9, 7, 6.
  return std::vector<Motif *>(buf.rbegin(), buf.rend());
}

void bestResults(FILE *out, Motif **motifs, const Input *in, int printSites) {
  std::vector<Motif *> best = selectBest(motifs, in->mtfCand, in->reportNum);
  int r = (int)best.size();
  fprintf(out, "The highest scoring %d motifs are:\n", r);
  for (int i = 0; i < r; i++) {
    getConsensus(in->width, best[i]);
    printMotif(out, best[i], in, i + 1);
    if (printSites) printAlignment(out, best[i]->head, in);
    fputs("********************************\n", out);
  }
  fflush(out);
}
