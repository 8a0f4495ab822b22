#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motifcompare.h"
#include "motifgroups.h"

namespace {

// Columns from a consensus: 0.85 on its base, 0.05 on each other; N even.
std::vector<ProbColumn> columns(const std::string &consensus) {
  std::vector<ProbColumn> p;
  for (char c : consensus) {
    ProbColumn col = {0.05, 0.05, 0.05, 0.05};
    size_t b = std::string("ACGT").find(c);
    if (b == std::string::npos)
      col = {0.25, 0.25, 0.25, 0.25};
    else
      col[b] = 0.85;
    p.push_back(col);
  }
  return p;
}

std::vector<std::vector<int>> memberLists(const std::vector<MotifGroup> &groups) {
  std::vector<std::vector<int>> v;
  for (const MotifGroup &g : groups) {
    EXPECT_EQ(g.representative, g.members.front());
    v.push_back(g.members);
  }
  return v;
}

}  // namespace

TEST(SameMotif, CopiesMakeOneGroupUnrelatedMotifsTwo) {
  const std::string a = "TTGACGCATGCAAG", b = "GGGAATTCCTAC";
  struct {
    const char *what;
    std::vector<std::string> cands;
    std::vector<double> log10E;
    std::vector<std::vector<int>> groups;
  } cases[] = {
      {"a motif and its shifted, trimmed and reverse-complement copies",
       {a, "NN" + a.substr(0, 12), a.substr(3, 8), "CTTGCATGCGTCAA", a.substr(4) + "NNNNNN"},
       {-20, -12, -9, -15, -5},
       {{0, 3, 1, 2, 4}}},
      {"two unrelated motifs", {a, b}, {-20, -10}, {{0}, {1}}},
      {"the two with their copies, mixed",
       {b.substr(1), a.substr(2), b, "GTAGGAATTCCC", a},
       {-7, -9, -8, -3, -11},
       {{4, 1}, {2, 0, 3}}},
      {"the representative the most significant, whatever the order given",
       {a.substr(0, 10), a}, {-3, -30}, {{1, 0}}},
      {"equal E in the order given", {a, a.substr(1)}, {-5, -5}, {{0, 1}}},
      {"nothing", {}, {}, {}},
  };
  for (auto &c : cases) {
    std::vector<std::vector<ProbColumn>> cands;
    for (const std::string &s : c.cands) cands.push_back(columns(s));
    EXPECT_EQ(memberLists(sameMotifGroups(cands, c.log10E)), c.groups) << c.what;
  }
}

// The level decides: at a level nothing reaches, every candidate is its own
// motif; a copy is far below the default level, an unrelated motif far above.
TEST(SameMotif, Level) {
  std::vector<std::vector<ProbColumn>> cands = {columns("TTGACGCATGCAAG"), columns("GACGCATGCAAG")};
  EXPECT_EQ(memberLists(sameMotifGroups(cands, {-2, -1})), (std::vector<std::vector<int>>{{0, 1}}));
  EXPECT_EQ(memberLists(sameMotifGroups(cands, {-2, -1}, 1e-300)),
            (std::vector<std::vector<int>>{{0}, {1}}));
  // Columns of even probabilities resemble nothing.
  cands.push_back(columns("NNNNNNNNNN"));
  EXPECT_EQ(memberLists(sameMotifGroups(cands, {-2, -1, -3})),
            (std::vector<std::vector<int>>{{2}, {0, 1}}));
}

// The representative may itself be a copy shifted off the motif (its first
// columns the flanks of the sites), and a copy shifted the other way then
// meets it on too few columns. The copies of the representative that cover
// the rest of the motif bring it into the group.
TEST(SameMotif, CopiesShiftedBothWaysOfTheMotif) {
  const std::string motif = "TACGGATTCA";
  std::vector<std::vector<ProbColumn>> cands = {columns("NN" + motif.substr(0, 8)), columns(motif),
                                                columns(motif.substr(2) + "NN")};
  std::vector<MotifMatrix> rep = {{"", "", cands[0]}};
  // Alone, the representative does not take the third.
  ASSERT_GE(matchMotifs({cands[2]}, rep, 1)[0][0].pvalue, kSameMotifP);
  EXPECT_EQ(memberLists(sameMotifGroups(cands, {-6, -5, -4})), (std::vector<std::vector<int>>{{0, 1, 2}}));
  // Without the copy that spans the motif it is a motif of its own.
  EXPECT_EQ(memberLists(sameMotifGroups({cands[0], cands[2]}, {-6, -4})),
            (std::vector<std::vector<int>>{{0}, {1}}));
}

// Only the representative's own copies widen what the group is compared
// with: a copy that joined by the widened part adds nothing, or a chain of
// copies each shifted a little further would take in any motif.
TEST(SameMotif, OnlyTheRepresentativesCopiesWidenTheGroup) {
  const std::string motif = "GATTCACGTAGCTTAGGCAATC";
  std::vector<std::vector<ProbColumn>> cands = {columns(motif.substr(0, 10)), columns(motif.substr(2, 10)),
                                                columns(motif.substr(4, 10)), columns(motif.substr(6, 10))};
  std::vector<MotifMatrix> rep = {{"", "", cands[0]}};
  ASSERT_LT(matchMotifs({cands[1]}, rep, 1)[0][0].pvalue, kSameMotifP);
  ASSERT_GE(matchMotifs({cands[2]}, rep, 1)[0][0].pvalue, kSameMotifP);
  EXPECT_EQ(memberLists(sameMotifGroups(cands, {-9, -8, -7, -6})),
            (std::vector<std::vector<int>>{{0, 1, 2}, {3}}));
}

// A motif that shares the representative's columns but not the ones its
// wider copies show past them is a motif of its own: the span tells them
// apart where the representative alone could not.
TEST(SameMotif, TheSpanTellsApartAMotifThatSharesOnlyTheRepresentative) {
  const std::string motif = "GATTCACGTAGCTTAG", other = "CAGGTCTA";
  std::vector<std::vector<ProbColumn>> cands = {columns(motif.substr(0, 8)), columns(motif),
                                                columns(motif.substr(0, 8) + other)};
  std::vector<MotifMatrix> rep = {{"", "", cands[0]}};
  ASSERT_LT(matchMotifs({cands[2]}, rep, 1)[0][0].pvalue, kSameMotifP);
  EXPECT_EQ(memberLists(sameMotifGroups(cands, {-9, -8, -7})), (std::vector<std::vector<int>>{{0, 1}, {2}}));
  EXPECT_EQ(memberLists(sameMotifGroups({cands[0], cands[2]}, {-9, -7})),
            (std::vector<std::vector<int>>{{0, 1}}));
}
