/*
 * Builds the whole comparison table in one string, writes it in one go, then leaves the ending of
 * the stream and the exit status to endRun. Ordered pairs of different files are compared, so
 * three files of two motifs each give 3 * 2 * 2 = 12 rows.
 */
#include "comparerun.h"

#include <cmath>
#include <string>

#include "job.h"
#include "motifcompare.h"
#include "output.h"
#include "provenance.h"
#include "runend.h"
#include "textbuf.h"

static std::string cell(const std::string &s) { return s.empty() ? "NA" : tableCell(s); }

int runCompare(const Input *in, Streams *st) {
  // Without -o the stream is still standard error; endRun gets the stream chosen here, so that
  // standard output is flushed, not closed.
  FILE *out = st->out == stderr ? stdout : st->out;
  Provenance p = provenance(in);
  std::string s;
  appendf(s, "# %s\n# command: %s\n", p.version.c_str(), p.command.c_str());
  s += "# each motif of each file against each other file: its best match there; E is the "
       "match's p-value times the other file's motifs\n";
  s += "file\tmotif_id\tmotif_name\tother_file\tmatch_id\tmatch_name\tp-value\tE\tsimilarity\toffset\t"
       "strand\toverlap\n";
  const auto &sets = st->compareSets;
  for (size_t a = 0; a < sets.size(); a++) {
    // Kept in the order of sets[a], so that q indexes queries, found and sets[a] alike.
    std::vector<std::vector<ProbColumn>> queries;
    for (const MotifMatrix &m : sets[a]) queries.push_back(m.cols);
    for (size_t b = 0; b < sets.size(); b++) {
      if (b == a) continue;
      std::vector<std::vector<MotifMatch>> found = matchMotifs(queries, sets[b], 1);
      for (size_t q = 0; q < queries.size(); q++) {
        const MotifMatrix &m = sets[a][q];
        appendf(s, "%s\t%s\t%s\t%s\t", cell(st->compareNames[a]).c_str(), cell(m.id).c_str(),
                cell(m.name).c_str(), cell(st->compareNames[b]).c_str());
        if (found[q].empty()) {
          // Eight fields, match_id to overlap, keep the row at the header's twelve columns.
          s += "NA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\n";
          continue;
        }
        const MotifMatch &h = found[q][0];
        const MotifMatrix &t = sets[b][(size_t)h.target];
        appendf(s, "%s\t%s\t%.3g\t%.3g\t%.3f\t%d\t%s\t%d\n", cell(t.id).c_str(), cell(t.name).c_str(),
                h.pvalue, h.evalue, h.similarity, h.offset, h.reverse ? "reverse" : "forward", h.overlap);
      }
    }
  }
  fwrite(s.data(), 1, s.size(), out);  // a failed write shows when the stream is ended
  // start stays null, so no closing lines follow the table.
  RunEnding how;
  how.table = out;
  return endRun(st, in, how);
}
