/*
 * Words a candidate's log10 E-value according to the basis it was counted on. evalueCell and
 * evalueWithBasis share the test atFloor, so the table column and the longer text agree on when a
 * value is shown as the bound 1e-10.
 */
#include "evaluetext.h"

#include "textbuf.h"

// Both conditions are needed: a held-out E-value of 1e-12 is not floored and is printed as it is.
static bool atFloor(const MotifStats &c) {
  return c.basis == kBasisBeyondNullRuns && c.log10E <= kNullRunsFloorLog10;
}

std::string evalueCell(const MotifStats &c) {
  return atFloor(c) ? "1e-10" : scientific(c.log10E);
}

std::string evalueWithBasis(const MotifStats &c, const RunStats &r) {
  std::string s;
  switch (c.basis) {
    case kBasisHoldout:
      return scientific(c.log10E) + " (held-out count)";
    case kBasisNullRuns:
      appendf(s, "%s (%d null runs)", scientific(c.log10E).c_str(), r.nullRuns);
      return s;
    case kBasisBeyondNullRuns:
      if (atFloor(c))
        appendf(s, "E < 1e-10 (beyond all %d null runs)", r.nullRuns);
      else
        appendf(s, "%s (fitted tail, beyond all %d null runs)", scientific(c.log10E).c_str(), r.nullRuns);
      return s;
    case kBasisInSample:
      break;
  }
  return scientific(c.log10E) + " (in-sample: ranks, not calibrated)";
}

std::string basisNote(const RunStats &r) {
  std::string s;
  // Null runs are tested first, so they decide the wording even when the thresholds came from
  // training.
  if (r.nullRuns > 0)
    appendf(s, "E calibrated by %d null runs: the expected number of candidates per search of a null copy "
            "of the input (drawn from Markov chains of its sequences) that are at least as extreme; beyond all of them a fitted tail, "
            "never below 1e-10", r.nullRuns);
  else if (r.thresholdSource == "training")
    s = "E from held-out counts: the motifs and their thresholds come from a search of the other "
        "four fifths of the sequences";
  else
    s = "E in-sample: ranks, not calibrated";
  return s;
}
