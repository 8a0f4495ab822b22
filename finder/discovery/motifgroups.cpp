#include "motifgroups.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "motifcompare.h"

namespace {

// What a group's later candidates are compared with: its representative's
// columns, widened by the columns of its direct copies that reach past
// them (`repAt` is where the representative's first column sits).
struct GroupSpan {
  std::vector<ProbColumn> cols;
  int repAt = 0;
};

bool informative(const ProbColumn &c) { return *std::max_element(c.begin(), c.end()) >= kSpanColumnLeast; }

// Widens the span by the columns of `cand` that lie past it, from its edges
// outwards up to the first column that is not informative. `m` aligns cand
// with the representative (cand's column i faces the representative's
// column i + offset, of its reverse complement when m.reverse).
void widenSpan(GroupSpan *span, int repWidth, const std::vector<ProbColumn> &cand, const MotifMatch &m) {
  std::vector<ProbColumn> q = m.reverse ? reverseColumns(cand) : cand;
  int len = (int)q.size();
  // q's column k faces the representative's forward column k + off.
  int off = m.reverse ? repWidth - len - m.offset : m.offset;
  int at = span->repAt + off;  // q's first column in the span
  int w = (int)span->cols.size();
  std::vector<ProbColumn> left, right;
  for (int p = -1; p >= at && informative(q[(size_t)(p - at)]); p--) left.push_back(q[(size_t)(p - at)]);
  for (int p = w; p < at + len && informative(q[(size_t)(p - at)]); p++) right.push_back(q[(size_t)(p - at)]);
  if (left.empty() && right.empty()) return;
  std::vector<ProbColumn> cols(left.rbegin(), left.rend());
  cols.insert(cols.end(), span->cols.begin(), span->cols.end());
  cols.insert(cols.end(), right.begin(), right.end());
  span->cols.swap(cols);
  span->repAt += (int)left.size();
}

}  // namespace

std::vector<MotifGroup> sameMotifGroups(const std::vector<std::vector<ProbColumn>> &cands,
                                        const std::vector<double> &log10E, double level) {
  std::vector<int> order(cands.size());
  for (size_t k = 0; k < order.size(); k++) order[k] = (int)k;
  // Not a number sorts last.
  auto key = [&](int k) { return std::isnan(log10E[(size_t)k]) ? INFINITY : log10E[(size_t)k]; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  std::vector<MotifGroup> groups;
  std::vector<MotifMatrix> reps, spans;  // the representatives and their spans as two databases
  std::vector<int> repAt;
  bool widened = false;  // some span reaches past its representative
  for (int c : order) {
    const std::vector<ProbColumn> &q = cands[(size_t)c];
    int joins = -1;
    if (!reps.empty() && !q.empty()) {
      // Every span's match, the smallest p first (equals in the database's
      // order, the earlier group first). A copy shifted past the
      // representative still meets enough of the motif in its span; a
      // motif that shares only a part of the representative meets the
      // span's other columns too, and they tell it apart.
      std::vector<std::vector<MotifMatch>> found = matchMotifs({q}, spans, 1);
      if (!found[0].empty() && found[0][0].pvalue < level) joins = found[0][0].target;
      // Only the representative's own copies widen a span: a copy of a
      // copy could lead away from the motif.
      if (joins >= 0) {
        std::vector<std::vector<MotifMatch>> direct = widened ? matchMotifs({q}, reps, 1) : found;
        if (!direct[0].empty() && direct[0][0].pvalue < level && direct[0][0].target == joins) {
          GroupSpan span{spans[(size_t)joins].cols, repAt[(size_t)joins]};
          widenSpan(&span, (int)reps[(size_t)joins].cols.size(), q, direct[0][0]);
          if (span.cols.size() != spans[(size_t)joins].cols.size()) {
            spans[(size_t)joins].cols.swap(span.cols);
            repAt[(size_t)joins] = span.repAt;
            widened = true;
          }
        }
      }
    }
    if (joins >= 0) {
      groups[(size_t)joins].members.push_back(c);
    } else {
      groups.push_back({c, {c}});
      reps.push_back({"", "", q});
      spans.push_back({"", "", q});
      repAt.push_back(0);
    }
  }
  return groups;
}
