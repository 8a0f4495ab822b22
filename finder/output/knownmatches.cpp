/*
 * Looks up the known-motif matches of a reported motif and turns them into a short name or an HTML
 * fragment. Both start from matchesOf, which pairs the compared motifs with their match lists by
 * position, and both resolve a match through its target, an index into the known list. The
 * fragment walks the matches twice, first for the table rows and then for the aligned logo pairs.
 */
#include "knownmatches.h"

#include <algorithm>

#include "logo.h"
#include "textbuf.h"

const std::vector<MotifMatch> &matchesOf(const KnownMatches &k, const Motif *m) {
  static const std::vector<MotifMatch> none;
  // Motifs are compared by address, so the caller must pass the very object that was compared, not
  // a copy; the second bound covers a byMotif shorter than motifs.
  for (size_t r = 0; r < k.motifs.size() && r < k.byMotif.size(); r++)
    if (k.motifs[r] == m) return k.byMotif[r];
  // The empty list is static so that the returned reference stays valid after the call.
  return none;
}

std::string knownAltName(const KnownMatches &k, const Motif *motif) {
  const std::vector<MotifMatch> &found = matchesOf(k, motif);
  if (!k.known || found.empty()) return "";
  const MotifMatch &best = found[0];
  // The negated less-than also refuses a NaN E-value.
  if (!(best.evalue < kNamedMatchE)) return "";
  const MotifMatrix &m = (*k.known)[(size_t)best.target];
  std::string alt = m.name.empty() || m.name == m.id ? m.id : m.name + "(" + m.id + ")";
  // The result is used as one field of a line split at blanks. The cast keeps bytes above 127,
  // negative where char is signed, from being taken for control characters.
  for (char &c : alt)
    if ((unsigned char)c <= ' ' || c == 127) c = '_';
  return alt;
}

// Columns padded with uniform ones (drawn flat) to start at `shift` on a grid
// of `width` columns.
static std::vector<ProbColumn> onGrid(const std::vector<ProbColumn> &p, int shift, int width) {
  // shift must not be negative and shift + p.size() must not exceed width, or the copy below
  // writes outside the grid.
  std::vector<ProbColumn> g((size_t)width, ProbColumn{0.25, 0.25, 0.25, 0.25});
  std::copy(p.begin(), p.end(), g.begin() + shift);
  return g;
}

// Sites behind a known motif are not known: a count this large makes the
// logo's small-sample correction vanish.
constexpr int kKnownLogoSites = 1000000;

std::string knownMatchesHtml(const KnownMatches &k, const Motif *motif, const std::vector<ProbColumn> &query,
                             int sites) {
  if (!k.known) return "";
  std::string s = "<div class=\"known\">\n<h3>Known motifs</h3>\n";
  const std::vector<MotifMatch> &found = matchesOf(k, motif);
  if (found.empty()) return s + "<p>No known motif to compare with.</p>\n</div>\n";
  s += "<table class=\"matches\">\n<tr><th>Name</th><th>Id</th><th>E-value</th><th>p-value</th>"
       "<th>Similarity</th><th>Strand</th><th>Columns in common</th></tr>\n";
  for (const MotifMatch &m : found) {
    const MotifMatrix &t = (*k.known)[(size_t)m.target];
    appendf(s, "<tr><td>%s</td><td>%s</td><td class=\"evalue\">%.3g</td><td class=\"evalue\">%.3g</td>"
            "<td>%.3f</td><td>%s</td><td>%d</td></tr>\n",
            htmlEscape((t.name.empty() ? t.id : t.name).c_str()).c_str(), htmlEscape(t.id.c_str()).c_str(),
            m.evalue, m.pvalue, m.similarity, m.reverse ? "reverse" : "forward", m.overlap);
  }
  s += "</table>\n";
  for (const MotifMatch &m : found) {
    const MotifMatrix &t = (*k.known)[(size_t)m.target];
    std::vector<ProbColumn> target = m.reverse ? reverseColumns(t.cols) : t.cols;
    // Only one of the two logos is shifted, and neither shift is negative. With 8 query and 10
    // target columns, offset -2 gives targetShift 2, queryShift 0 and width max(8, 12) = 12;
    // offset 3 gives shifts 0 and 3 and width 11.
    int targetShift = std::max(0, -m.offset), queryShift = targetShift + m.offset;
    int width = std::max(queryShift + (int)query.size(), targetShift + (int)target.size());
    // Each logo under its own caption, both on one grid of columns, so the
    // columns matched stand one above the other.
    appendf(s, "<div class=\"aligned\">\n<p>%s, %s strand: <span class=\"evalue\">E %.3g</span></p>\n",
            htmlEscape(motifLabel(t).c_str()).c_str(), m.reverse ? "reverse" : "forward", m.evalue);
    s += "<figure class=\"found\">\n<figcaption>found motif</figcaption>\n" +
         logoSvg(onGrid(query, queryShift, width), sites, false) + "</figure><br>\n";
    s += "<figure class=\"database\">\n<figcaption>database motif</figcaption>\n" +
         logoSvg(onGrid(target, targetShift, width), kKnownLogoSites, false) + "</figure>\n";
    s += "</div>\n";
  }
  return s + "</div>\n";
}
