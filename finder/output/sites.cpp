#include "sites.h"

#include <string>

#include "encoding.h"
#include "provenance.h"

double siteLlr(const Align *a, const Motif *m, int width) {
  return seqMtfScore(a->codes, width, m->cells) - a->bgScore;
}

// A header line's name as one table cell.
static std::string cell(const char *name) {
  if (*name == '>') name++;
  std::string s(name);
  for (char &c : s)
    if ((unsigned char)c < 32 || c == 127) c = ' ';
  return s;
}

void writeSites(FILE *f, const Input *in, const std::vector<Motif *> &reported) {
  int w = in->width;
  fprintf(f, "# %s\n", provenanceLine(provenance(in)).c_str());
  fputs("rank\tconsensus\tsequence\tlength\tstrand\tstart\tsite\tllr\n", f);
  std::string letters((size_t)w, ' ');
  for (size_t r = 0; r < reported.size(); r++) {
    const Motif *m = reported[r];
    for (const Align *a = m->head; a; a = a->next) {
      for (int j = 0; j < w; j++) letters[j] = kLetter[a->codes[j]];
      bool fwd;
      int start = siteStart(a, w, &fwd);
      fprintf(f, "%zu\t%s\t%s\t%d\t%c\t%d\t%s\t%.6f\n", r + 1, m->con, cell(a->seq->name).c_str(),
              a->seq->len, fwd ? '+' : '-', start, letters.c_str(), siteLlr(a, m, w));
    }
  }
}
