/*
 * Draws control windows from a genome by rejection sampling. Each wanted control is a slot with a
 * source positive, a GC bin and a random stream of its own. In each round every open slot draws
 * one position; cheap checks on bounds and overlap come first, then the surviving windows are read
 * and tested for other letters and GC. Accepted windows are held by slot and packed into the
 * output in slot order at the end, so the order of reading never shows in the result.
 */
#include "genomecontrols.h"

#include <algorithm>
#include <climits>
#include <map>

#include "shuffle.h"
#include "strands.h"

int gcBin(const uint8_t *codes, int len) {
  int64_t gc = 0, bases = 0;
  for (int i = 0; i < len; i++)
    if (codes[i] < 4) {
      bases++;
      gc += codes[i] == 1 || codes[i] == 2;
    }
  if (bases == 0) return -1;
  // Integer division: 3 G or C among 8 bases give 150 / 8 = bin 18. All G and C gives 50, one past
  // the last bin, hence the clamp below.
  int b = (int)(gc * kGcBins / bases);
  return b < kGcBins ? b : kGcBins - 1;
}

// The streams of genomic controls, apart from the other controls'.
constexpr uint64_t kGenomeTag = 1ULL << 62;

namespace {
// A drawn window that passed the checks needing no bases and waits to be read.
struct Attempt {
  size_t slot;
  int chrom;
  int64_t start;
};
}  // namespace

int64_t genomicControls(const Genome &g, const std::vector<GenomeSpan> &avoid, const CodeSeqs &positives,
                        int copies, int64_t most, uint64_t seed, uint64_t part, bool maskLower,
                        PartControls *out, std::vector<GenomeSpan> *where) {
  std::vector<std::pair<std::string, int64_t>> chroms = genomeSequences(g);
  std::vector<int64_t> ends;  // cumulative lengths
  int64_t total = 0;
  for (const auto &c : chroms) ends.push_back(total += c.second);
  std::map<std::string, int> chromIndex;
  for (size_t c = 0; c < chroms.size(); c++) chromIndex[chroms[c].first] = (int)c;
  // The windows to avoid, by sequence, sorted by start.
  std::vector<std::vector<std::pair<int64_t, int64_t>>> peaks(chroms.size());
  for (const GenomeSpan &s : avoid) {
    auto it = chromIndex.find(s.chrom);
    if (it != chromIndex.end()) peaks[(size_t)it->second].push_back({s.start, s.end});
  }
  std::vector<int64_t> longest(chroms.size(), 0);
  for (size_t c = 0; c < peaks.size(); c++) {
    std::sort(peaks[c].begin(), peaks[c].end());
    for (const auto &w : peaks[c]) longest[c] = std::max(longest[c], w.second - w.first);
  }
  // Windows are half open: one that ends at start, or begins at end, does not overlap.
  auto overlaps = [&](int c, int64_t start, int64_t end) {
    const auto &v = peaks[(size_t)c];
    // The windows that start before end and after start - longest: only
    // they can reach past start.
    auto from = std::lower_bound(v.begin(), v.end(), std::make_pair(start - longest[(size_t)c], (int64_t)INT64_MIN));
    auto upto = std::lower_bound(v.begin(), v.end(), std::make_pair(end, (int64_t)INT64_MIN));
    for (auto it = from; it < upto; ++it)
      if (it->second > start) return true;
    return false;
  };

  int64_t n = (int64_t)positives.codes.size();
  int64_t spread = n;
  // With 3000 positives, 10 copies and most 20000, copies drops to 6. With 30000 positives one
  // copy is still too many, so only 20000 positives are used.
  if (copies * spread > most) {
    copies = (int)std::max<int64_t>(1, most / std::max<int64_t>(1, spread));
    if (copies * spread > most) spread = std::max<int64_t>(1, most);
  }
  if (n == 0) spread = 0;
  size_t slots = (size_t)(spread * copies);
  std::vector<int64_t> source(slots);
  std::vector<int> bin(slots);
  std::vector<RandomStream> streams(slots);
  for (size_t j = 0; j < slots; j++) {
    // In that second case slots 0, 1, 2, 3 take positives 0, 1, 3, 4.
    source[j] = (int64_t)j / copies * n / spread;
    int64_t s = source[j];
    bin[j] = gcBin(positives.codes[(size_t)s], positives.lens[(size_t)s]);
    streams[j] = controlStream(seed, (uint64_t)s, ((uint64_t)j % (uint64_t)copies) | part << 32 | kGenomeTag);
  }
  std::vector<bool> done(slots, false);
  std::vector<std::string> text(slots);
  std::vector<GenomeSpan> at(slots);
  std::string bases;
  std::vector<uint8_t> codes;
  // Round r tries attempt r of every control still without a window; the
  // windows of a round are read in genome order.
  for (int round = 0; round < kGenomeAttempts && total > 0; round++) {
    std::vector<Attempt> tries;
    for (size_t j = 0; j < slots; j++) {
      if (done[j]) continue;
      int64_t len = positives.lens[(size_t)source[j]];
      int64_t pos = (int64_t)uniformBelow(&streams[j], (uint64_t)total);
      // With lengths 100 and 50, ends is 100, 150: position 100 falls on the second sequence, at
      // start 0.
      int c = (int)(std::upper_bound(ends.begin(), ends.end(), pos) - ends.begin());
      int64_t start = pos - (ends[(size_t)c] - chroms[(size_t)c].second);
      if (start + len > chroms[(size_t)c].second || overlaps(c, start, start + len)) continue;
      tries.push_back({j, c, start});
    }
    // An empty round alone is no reason to stop, since every draw may have been rejected above.
    if (tries.empty() && std::all_of(done.begin(), done.end(), [](bool d) { return d; })) break;
    std::sort(tries.begin(), tries.end(), [](const Attempt &a, const Attempt &b) {
      return a.chrom != b.chrom ? a.chrom < b.chrom : a.start < b.start;
    });
    for (const Attempt &t : tries) {
      int len = positives.lens[(size_t)source[t.slot]];
      bases.clear();
      appendBases(g, chroms[(size_t)t.chrom].first, t.start, t.start + len, &bases);
      codes.resize((size_t)len);
      encodeForward(bases.data(), codes.data(), len, maskLower);
      int64_t other = 0;
      for (int i = 0; i < len; i++) other += codes[(size_t)i] > 3;
      if ((double)other > kGenomeMostOther * len) continue;
      if (bin[t.slot] >= 0 && gcBin(codes.data(), len) != bin[t.slot]) continue;
      done[t.slot] = true;
      text[t.slot] = bases;
      at[t.slot] = {chroms[(size_t)t.chrom].first, t.start, t.start + len};
    }
  }
  size_t sum = 0;
  for (size_t j = 0; j < slots; j++)
    if (done[j]) {
      // Offsets count from 0 and are read back from starts[0] on, so out must come in empty.
      out->starts.push_back(sum);
      out->lens.push_back((int)text[j].size());
      sum += text[j].size();
      if (where) where->push_back(at[j]);
    }
  out->codes.assign(sum, 0);
  for (size_t j = 0, k = 0; j < slots; j++)
    if (done[j]) {
      encodeForward(text[j].data(), out->codes.data() + out->starts[k], (int64_t)text[j].size(), maskLower);
      k++;
    }
  // The number of slots, filled or not; out->lens holds those filled.
  return (int64_t)slots;
}
