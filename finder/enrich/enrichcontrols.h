// The controls an enrichment test counts against, split like the
// positives: the user's control sequences (every fifth held out, like the
// input), or shuffled copies of the positives, each copy in its positive's
// part. Every control source of the tests comes through here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "significance.h"

struct ControlSet {
  std::vector<uint8_t> store;  // the shuffled copies' letters
  CodeSeqs seqs;
  std::vector<uint8_t> part;   // per control: 1 held out
  int copies = 0;              // shuffled copies a positive (0: the user's controls)
};

struct ControlSettings {
  uint64_t seed;     // of the shuffles' streams
  int shuffleOrder;  // words of this many letters keep their counts
  int maxControls;   // shuffled controls at most
  int threads;
};

// The controls of positives (their parts in posPart, all 0 without a
// split): user's when not null, else shuffled copies (controlCopies of each,
// at most maxControls, from positives spread evenly over the set, each from
// the stream of its positive and copy, as the motif statistics make them).
// The result does not depend on the threads.
void enrichmentControls(const CodeSeqs &positives, const std::vector<uint8_t> &posPart, bool split,
                        const CodeSeqs *user, const ControlSettings &settings, ControlSet *out);
