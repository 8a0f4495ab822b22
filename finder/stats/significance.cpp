#include "significance.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "fisher.h"
#include "hitscan.h"
#include "shuffle.h"
#include "threads.h"

// A site counts when the best window reaches the threshold within this: the
// two strands' tables add the same log odds in another order.
constexpr double kScoreSlack = 1e-6;

int controlCopies(int64_t positives) {
  if (positives <= 0) return 1;
  int64_t m = (1000 + positives - 1) / positives;
  return (int)std::min<int64_t>(10, std::max<int64_t>(1, m));
}


namespace {

// The sequences of one piece of work scanned with every candidate: counts
// hits per candidate. Buffers are the piece's own.
struct Scan {
  const std::vector<WindowScorer> *scorers;
  const std::vector<double> *least;
  std::vector<uint16_t> codes;
  std::vector<int64_t> hits;
  void add(const uint8_t *letters, int len, int k) {
    if ((size_t)len > codes.size()) codes.resize((size_t)len);
    chunkCodes(letters, len, k, codes.data());
    for (size_t c = 0; c < scorers->size(); c++)
      if (hasSiteAtLeast((*scorers)[c], codes.data(), len, (*least)[c])) hits[c]++;
  }
};

}  // namespace

// Counted in pieces on the threads (integer sums: the order does not matter).
std::array<int64_t, 4> baseCountsOf(const CodeSeqs &s, int threads) {
  const size_t kPiece = 1024;
  size_t n = s.codes.size();
  std::array<int64_t, 4> all{};
  std::mutex adding;
  parallelFor((int)((n + kPiece - 1) / kPiece), threads, [&](int piece) {
    std::array<int64_t, 5> mine{};
    for (size_t q = (size_t)piece * kPiece; q < n && q < (size_t)(piece + 1) * kPiece; q++)
      for (int i = 0; i < s.lens[q]; i++) mine[s.codes[q][i] < 4 ? s.codes[q][i] : 4]++;
    std::lock_guard<std::mutex> lock(adding);
    for (int b = 0; b < 4; b++) all[(size_t)b] += mine[(size_t)b];
  });
  return all;
}

StatsResult candidateStats(const std::vector<CandidateInput> &cands, const CodeSeqs &positives,
                           const CodeSeqs *userControls, const StatsSettings &settings) {
  StatsResult r;
  r.positives = (int64_t)positives.codes.size();
  r.background = symmetricBackground(baseCountsOf(positives, settings.threads));
  size_t nc = cands.size();
  std::vector<WindowScorer> scorers(nc);
  std::vector<double> least(nc);
  r.cands.resize(nc);
  parallelFor((int)nc, settings.threads, [&](int c) {
    scorers[(size_t)c] = makeScorer(cands[(size_t)c].probs, r.background);
    double t = NAN;
    for (const SiteWindow &w : cands[(size_t)c].sites) {
      double s = windowScore(scorers[(size_t)c], w.forwardCodes, w.start, w.forward);
      if (!(s >= t)) t = s;
    }
    r.cands[(size_t)c].threshold = t;
    // No site: no window counts.
    least[(size_t)c] = cands[(size_t)c].sites.empty() ? INFINITY : t - kScoreSlack;
  });
  int k = nc ? scorers[0].k : 1;  // one width for every candidate of a run

  // The controls: the user's, or copy j % copies of positive source[j].
  std::vector<int64_t> source;
  int copies = 0;
  if (!userControls) {
    copies = controlCopies(r.positives);
    int64_t spread = r.positives;  // positives that give copies
    if (copies * spread > settings.maxControls) {
      copies = (int)std::max<int64_t>(1, settings.maxControls / spread);
      if (copies * spread > settings.maxControls) spread = settings.maxControls;
    }
    for (int64_t j = 0; j < spread * copies; j++) source.push_back(j / copies * r.positives / spread);
  }
  int64_t controls = userControls ? (int64_t)userControls->codes.size() : (int64_t)source.size();
  r.controls = controls;
  r.copies = copies;

  // Pieces of about equal size over positives then controls; each adds its
  // hits to the totals (integer sums: the order does not matter).
  const int64_t kPieceSeqs = 256;
  int64_t total = r.positives + controls;
  int pieces = (int)((total + kPieceSeqs - 1) / kPieceSeqs);
  std::vector<int64_t> hits(nc, 0), controlHits(nc, 0);
  std::mutex adding;
  parallelFor(pieces, settings.threads, [&](int piece) {
    Scan pos{&scorers, &least, {}, std::vector<int64_t>(nc, 0)};
    Scan ctl{&scorers, &least, {}, std::vector<int64_t>(nc, 0)};
    std::vector<uint8_t> shuffled;
    int64_t from = (int64_t)piece * kPieceSeqs, to = std::min(total, from + kPieceSeqs);
    for (int64_t q = from; q < to; q++) {
      if (q < r.positives) {
        pos.add(positives.codes[(size_t)q], positives.lens[(size_t)q], k);
        continue;
      }
      int64_t j = q - r.positives;
      if (userControls) {
        ctl.add(userControls->codes[(size_t)j], userControls->lens[(size_t)j], k);
        continue;
      }
      int64_t s = source[(size_t)j];
      int len = positives.lens[(size_t)s];
      shuffled.resize((size_t)len);
      RandomStream rs = controlStream(settings.seed, (uint64_t)s, (uint64_t)(j % copies));
      kletShuffle(positives.codes[(size_t)s], len, settings.shuffleOrder, &rs, shuffled.data());
      ctl.add(shuffled.data(), len, k);
    }
    std::lock_guard<std::mutex> lock(adding);
    for (size_t c = 0; c < nc; c++) {
      hits[c] += pos.hits[c];
      controlHits[c] += ctl.hits[c];
    }
  });
  for (size_t c = 0; c < nc; c++) {
    CandidateResult &x = r.cands[c];
    x.hits = hits[c];
    x.controlHits = controlHits[c];
    x.log10p = log10FisherUpper(x.hits, r.positives, x.controlHits, controls);
  }
  return r;
}

std::vector<int> orderBySignificance(const std::vector<double> &log10E, const std::vector<int> &rank) {
  std::vector<int> order(log10E.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (log10E[(size_t)a] != log10E[(size_t)b]) return log10E[(size_t)a] < log10E[(size_t)b];
    return rank[(size_t)a] < rank[(size_t)b];
  });
  return order;
}
