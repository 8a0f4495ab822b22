/*
 * Tests which motifs hit more positives than controls. A MotifPanel is built first, with each
 * motif's two strand matrices, thresholds and scorer; countPass then scans the sequences in pieces
 * on the threads and adds up integer counts by motif, group and level, and enrichFromCounts turns
 * those into p-values, E, q and an order by E. One motif index ties this together: it indexes
 * scorers, thresholds, hits and result rows alike. bestSiteOffsets rescans the positives for a
 * single motif with the same panel.
 */
#include "enrichment.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "fisher.h"
#include "threads.h"

const std::vector<double> &enrichLevels() {
  static const std::vector<double> kLevels{1e-3, 1e-4, 1e-5, 1e-6};
  return kLevels;
}

void makeMotifPanel(const std::vector<MotifMatrix> &motifs, const std::array<double, 4> &f,
                    const std::vector<double> &levels, int threads, MotifPanel *panel) {
  size_t n = motifs.size();
  panel->levels = levels;
  // Sized once up front: the threads write to their own slots, and the scorers made below point
  // into mats, so it must not grow or move later.
  panel->mats.assign(2 * n, ScoreMatrix{});
  panel->thresholds.assign(n, {});
  parallelFor((int)n, threads, [&](int k) {
    const MotifMatrix &m = motifs[(size_t)k];
    panel->mats[2 * (size_t)k] = makeScoreMatrix(m.cols, f);
    panel->mats[2 * (size_t)k + 1] = makeScoreMatrix(reverseColumns(m.cols), f);
    for (double p : levels) panel->thresholds[(size_t)k].push_back(stepsThreshold(panel->mats[2 * (size_t)k], p));
  });
  panel->scorers.assign(n, BestScorer{});
  parallelFor((int)n, threads, [&](int k) {
    const ScoreMatrix &fw = panel->mats[2 * (size_t)k], &rv = panel->mats[2 * (size_t)k + 1];
    // One threshold must serve both strands, so reverse scores move by the gap at the first level:
    // with thresholds 900 forward and 880 reverse the shift is 20, and a reverse score of 880
    // counts as 900.
    int32_t shift = stepsThreshold(fw, levels[0]) - stepsThreshold(rv, levels[0]);
    panel->scorers[(size_t)k] = makeBestScorer(fw, rv, shift);
  });
  // Motifs of one width, in database order, four to a group.
  std::vector<std::vector<int>> byWidth;
  // Scorers that fitsPacked refuses go to alone, so each motif lands in exactly one of alone and
  // groups and is counted once.
  for (size_t k = 0; k < n; k++) {
    const BestScorer &s = panel->scorers[k];
    if (!fitsPacked(s)) {
      panel->alone.push_back((int)k);
      continue;
    }
    if ((size_t)s.width >= byWidth.size()) byWidth.resize((size_t)s.width + 1);
    byWidth[(size_t)s.width].push_back((int)k);
  }
  for (const std::vector<int> &same : byWidth)
    for (size_t from = 0; from < same.size(); from += kPackedMotifs) {
      std::vector<int> members(same.begin() + (long)from,
                               same.begin() + (long)std::min(same.size(), from + kPackedMotifs));
      std::vector<const BestScorer *> scorers;
      for (int k : members) scorers.push_back(&panel->scorers[(size_t)k]);
      panel->groups.push_back(makePackedGroup(scorers, members));
    }
}

// Sequences a piece of work: their chunk codes stay in the cache while
// every motif reads them.
constexpr int64_t kPieceSeqs = 64;

PassCounts countPass(const MotifPanel &panel, const PassSeqs &positives, const PassSeqs &controls,
                     const std::vector<int> &halfWidths, int threads) {
  size_t nm = panel.scorers.size(), nl = panel.levels.size();
  int64_t np = (int64_t)positives.seqs->codes.size(), total = np + (int64_t)controls.seqs->codes.size();
  PassCounts all;
  all.hits.assign(nm * 4 * nl, 0);
  bool central = !halfWidths.empty();
  if (central) all.central.assign(nm * nl, CentralCounts{});
  std::mutex adding;
  int pieces = (int)((total + kPieceSeqs - 1) / kPieceSeqs);
  // A piece keeps its own counts and takes the lock once, at its end. Pieces are cut over the
  // positives followed by the controls, so one may hold both: with 100 of each, piece 1 covers q
  // 64 to 127, and its q 100 is control 0.
  parallelFor(pieces, threads, [&](int piece) {
    int64_t from = piece * kPieceSeqs, to = std::min(total, from + kPieceSeqs);
    std::vector<std::vector<uint16_t>> codes((size_t)(to - from));
    std::vector<const uint8_t *> letters;
    std::vector<int> lens, group;
    for (int64_t q = from; q < to; q++) {
      bool pos = q < np;
      const PassSeqs &s = pos ? positives : controls;
      size_t j = (size_t)(pos ? q : q - np);
      letters.push_back(s.seqs->codes[j]);
      lens.push_back(s.seqs->lens[j]);
      group.push_back((pos ? 0 : 2) + (s.part[j] ? 1 : 0));
      std::vector<uint16_t> &c = codes[(size_t)(q - from)];
      // A sequence shorter than a chunk has no codes; without the floor at 0 a negative length
      // would turn into a huge size_t.
      c.resize((size_t)std::max(0, lens.back() - kBestChunk + 1));
      bestChunkCodes(letters.back(), lens.back(), c.data());
    }
    std::vector<int64_t> hits(nm * 4 * nl, 0);
    std::vector<CentralCounts> cen(central ? nm * nl : 0);
    // Sequence q's best window of motif m scored `steps`: its counts, and
    // for the centrality the first window that scores it.
    auto count = [&](size_t m, size_t q, int32_t steps) {
      // Relies on the levels running from loosest to strictest, so that thresholds do not fall:
      // t[0] rejects early and the loop below stops at the first level missed. With thresholds 10,
      // 14, 18 and 22, a score of 19 counts at levels 0 to 2.
      const std::vector<int32_t> &t = panel.thresholds[m];
      if (steps == kNoSite || steps < t[0]) return;
      int start = -1;
      // The packed scorer gives a score but no position, so only positives that reached a
      // threshold pay for a scan to find the start.
      if (central && group[q] < 2)
        start = bestSite(panel.scorers[m], letters[q], codes[q].data(), lens[q], steps).start;
      for (size_t l = 0; l < nl && steps >= t[l]; l++) {
        hits[(m * 4 + (size_t)group[q]) * nl + l]++;
        if (start >= 0) addCentralSite(&cen[m * nl + l], halfWidths, lens[q], panel.scorers[m].width, start);
      }
    };
    std::array<int32_t, kPackedLanes> lanes;
    for (const PackedGroup &g : panel.groups)
      for (size_t q = 0; q < letters.size(); q++) {
        packedBest(g, codes[q].data(), lens[q], &lanes);
        for (int k = 0; k < kPackedMotifs; k++)
          if (g.motif[k] >= 0)
            count((size_t)g.motif[k], q, std::max(lanes[(size_t)k], lanes[(size_t)(kPackedMotifs + k)]));
      }
    for (int m : panel.alone) {
      const BestScorer &sc = panel.scorers[(size_t)m];
      int32_t least = panel.thresholds[(size_t)m][0];
      for (size_t q = 0; q < letters.size(); q++)
        count((size_t)m, q, bestSite(sc, letters[q], codes[q].data(), lens[q], least).steps);
    }
    std::lock_guard<std::mutex> lock(adding);  // integer sums: the order does not matter
    for (size_t i = 0; i < hits.size(); i++) all.hits[i] += hits[i];
    for (size_t i = 0; i < cen.size(); i++) addCentralCounts(&all.central[i], cen[i]);
  });
  return all;
}

std::vector<double> log10BenjaminiHochberg(const std::vector<double> &log10p) {
  size_t n = log10p.size();
  std::vector<int> order(n);
  for (size_t i = 0; i < n; i++) order[i] = (int)i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return log10p[(size_t)a] < log10p[(size_t)b]; });
  std::vector<double> q(n, 0);
  double running = 0;  // the smallest of p_j n / j over the ranks from the last down
  // Walking from the last rank keeps q from falling as p grows, and the cap at 0 holds q to 1.
  // With p 0.01, 0.03 and 0.04, rank 3 gives 0.04, rank 2 gives 0.045 but keeps the running 0.04,
  // and rank 1 gives 0.03.
  for (size_t r = n; r-- > 0;) {
    double v = log10p[(size_t)order[r]] + log10((double)n) - log10((double)(r + 1));
    if (r + 1 == n || v < running) running = v;
    q[(size_t)order[r]] = running < 0 ? running : 0;
  }
  return q;
}

EnrichResult enrichFromCounts(const MotifPanel &panel, const PassCounts &counts, int64_t positives[2],
                              int64_t controls[2], bool split, const std::vector<int> &halfWidths) {
  size_t nm = panel.scorers.size(), nl = panel.levels.size();
  EnrichResult r;
  r.split = split;
  r.centred = !counts.central.empty();
  r.positives = positives[0] + positives[1];
  r.controls = controls[0] + controls[1];
  auto hit = [&](size_t m, int g, size_t l) { return counts.hits[(m * 4 + (size_t)g) * nl + l]; };
  double tests = log10((double)std::max<size_t>(1, nm));
  std::vector<double> log10p;
  for (size_t m = 0; m < nm; m++) {
    EnrichRow row;
    row.motif = (int)m;
    double best = INFINITY;
    for (size_t l = 0; l < nl; l++) {
      // With a split only the training groups 0 and 2 choose the level, so the held-out p-value
      // below needs no factor for the choice.
      double lp = split ? log10FisherUpper(hit(m, 0, l), positives[0], hit(m, 2, l), controls[0])
                        : log10FisherUpper(hit(m, 0, l) + hit(m, 1, l), r.positives,
                                           hit(m, 2, l) + hit(m, 3, l), r.controls);
      if (lp < best) {
        best = lp;
        row.level = (int)l;
      }
    }
    size_t l = (size_t)row.level;
    if (split) {
      row.hits = hit(m, 1, l);
      row.total = positives[1];
      row.controlHits = hit(m, 3, l);
      row.controlTotal = controls[1];
      row.log10p = log10FisherUpper(row.hits, row.total, row.controlHits, row.controlTotal);
    } else {
      row.hits = hit(m, 0, l) + hit(m, 1, l);
      row.total = r.positives;
      row.controlHits = hit(m, 2, l) + hit(m, 3, l);
      row.controlTotal = r.controls;
      // A best log10 p of -3 over four levels becomes -3 + 0.602 = -2.398; the cap keeps p at 1 or
      // less.
      row.log10p = std::min(0.0, best + log10((double)nl));  // the choice among the levels
    }
    // Not capped, so E can exceed 1: p 0.5 over 800 motifs gives 400.
    row.log10E = row.log10p + tests;
    if (!counts.central.empty()) {
      row.centred = true;
      // Reads the chosen level's counts, which cover the positives of both parts even when split.
      row.centralityLog10p = centralityLog10p(counts.central[m * nl + l], halfWidths, &row.halfWidth);
    }
    log10p.push_back(row.log10p);
    r.rows.push_back(row);
  }
  std::vector<double> q = log10BenjaminiHochberg(log10p);
  for (size_t m = 0; m < nm; m++) r.rows[m].log10q = q[m];
  r.byE.resize(nm);
  for (size_t m = 0; m < nm; m++) r.byE[m] = (int)m;
  std::stable_sort(r.byE.begin(), r.byE.end(),
                   [&](int a, int b) { return r.rows[(size_t)a].log10E < r.rows[(size_t)b].log10E; });
  return r;
}

std::vector<int64_t> bestSiteOffsets(const MotifPanel &panel, int motif, int level, const CodeSeqs &positives) {
  const BestScorer &sc = panel.scorers[(size_t)motif];
  int32_t least = panel.thresholds[(size_t)motif][(size_t)level];
  std::vector<int64_t> out;
  std::vector<uint16_t> codes;
  for (size_t q = 0; q < positives.codes.size(); q++) {
    int len = positives.lens[q];
    codes.resize((size_t)std::max(0, len - kBestChunk + 1));
    bestChunkCodes(positives.codes[q], len, codes.data());
    BestSite b = bestSite(sc, positives.codes[q], codes.data(), len, least);
    // Doubled so that half-base centres stay integers: start 45, width 10 and length 100 give 0,
    // and start 50 gives 10, which is 5 bases to the right. Sequences without a site add nothing,
    // so the entries do not line up with the positives' indices.
    if (b.steps != kNoSite) out.push_back(2 * (int64_t)b.start + sc.width - len);
  }
  return out;
}

std::string consensusOf(const MotifMatrix &m) {
  std::string s;
  for (const ProbColumn &c : m.cols) {
    int best = 0;
    for (int b = 1; b < 4; b++)
      if (c[(size_t)b] > c[(size_t)best]) best = b;
    s += "ACGT"[best];
  }
  return s;
}
