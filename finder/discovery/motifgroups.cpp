#include "motifgroups.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "motifcompare.h"

std::vector<MotifGroup> sameMotifGroups(const std::vector<std::vector<ProbColumn>> &cands,
                                        const std::vector<double> &log10E, double level) {
  std::vector<int> order(cands.size());
  for (size_t k = 0; k < order.size(); k++) order[k] = (int)k;
  // Not a number sorts last.
  auto key = [&](int k) { return std::isnan(log10E[(size_t)k]) ? INFINITY : log10E[(size_t)k]; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  std::vector<MotifGroup> groups;
  std::vector<MotifMatrix> reps;  // the representatives as a database
  for (int c : order) {
    int joins = -1;
    if (!reps.empty() && !cands[(size_t)c].empty()) {
      // Every representative's match, the smallest p first (equals in the
      // database's order, the earlier group first).
      std::vector<std::vector<MotifMatch>> found = matchMotifs({cands[(size_t)c]}, reps, (int)reps.size());
      if (!found[0].empty() && found[0][0].pvalue < level) joins = found[0][0].target;
    }
    if (joins >= 0) {
      groups[(size_t)joins].members.push_back(c);
    } else {
      groups.push_back({c, {c}});
      reps.push_back({"", "", cands[(size_t)c]});
    }
  }
  return groups;
}
