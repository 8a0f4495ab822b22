/*
 * Fills a ControlSet with the user's sequences or with shuffled copies of the positives. For
 * copies it chooses how many to make and which positives give them, lays out each copy's offset in
 * one buffer, then shuffles in parallel into those separate ranges. seqs points into store, so
 * store must not be resized afterwards.
 */
#include "enrichcontrols.h"

#include "enrichment.h"
#include "shuffle.h"
#include "threads.h"

void enrichmentControls(const CodeSeqs &positives, const std::vector<uint8_t> &posPart, bool split,
                        const CodeSeqs *user, const ControlSettings &settings, ControlSet *out) {
  *out = ControlSet{};
  if (user) {
    out->seqs = *user;
    for (size_t j = 0; j < user->codes.size(); j++) out->part.push_back(split && heldOutIndex((int64_t)j));
    return;
  }
  int64_t n = (int64_t)positives.codes.size();
  int copies = controlCopies(n);
  int64_t spread = n;  // positives that give copies
  // The cap first lowers the copies a positive, then thins the positives: with 1000 positives and
  // a cap of 300, copies drops to 1 and spread to 300, so control 1 comes from positive 3 and
  // control 299 from positive 996.
  if (copies * spread > settings.maxControls) {
    copies = (int)std::max<int64_t>(1, settings.maxControls / spread);
    if (copies * spread > settings.maxControls) spread = settings.maxControls;
  }
  out->copies = copies;
  std::vector<int64_t> source;
  std::vector<size_t> at;
  size_t letters = 0;
  for (int64_t j = 0; j < spread * copies; j++) {
    int64_t s = j / copies * n / spread;
    source.push_back(s);
    at.push_back(letters);
    letters += (size_t)positives.lens[(size_t)s];
  }
  out->store.resize(letters);
  parallelFor((int)source.size(), settings.threads, [&](int j) {
    int64_t s = source[(size_t)j];
    RandomStream rs = controlStream(settings.seed, (uint64_t)s, (uint64_t)(j % copies));
    kletShuffle(positives.codes[(size_t)s], positives.lens[(size_t)s], settings.shuffleOrder, &rs,
                out->store.data() + at[(size_t)j]);
  });
  for (size_t j = 0; j < source.size(); j++) {
    out->seqs.codes.push_back(out->store.data() + at[j]);
    out->seqs.lens.push_back(positives.lens[(size_t)source[j]]);
    out->part.push_back(posPart[(size_t)source[j]]);
  }
}
