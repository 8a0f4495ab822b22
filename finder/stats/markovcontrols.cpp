/*
 * Learns how often each base follows a short context and draws new sequences from those shares.
 * fitMarkovChain pools the counts of many sequences for the orders 0 to order, ownChain replaces
 * the top order in a copy of that chain with one sequence's mix, and drawFromChain walks either
 * kind. Counting and drawing pack the context alike, two bits a base with the newest lowest, so
 * the low 2k bits are the context of order k.
 */
#include "markovcontrols.h"

#include <mutex>

#include "threads.h"

// Counts the words of lowest+1..order+1 bases that end at each position of
// one strand, into counts[k][context * 4 + base].
static void countStrand(const uint8_t *s, int len, int order, int lowest, std::vector<std::vector<int64_t>> *counts) {
  int run = 0;  // bases since the last 4, or the start
  unsigned context = 0;
  for (int i = 0; i < len; i++) {
    uint8_t b = s[i];
    if (b > 3) {
      run = 0;
      context = 0;
      continue;
    }
    // Near the start or after a 4 only shorter contexts exist, so the higher orders get no count
    // there.
    int most = run < order ? run : order;
    for (int k = lowest; k <= most; k++) {
      unsigned ctx = context & ((1u << (2 * k)) - 1);
      (*counts)[(size_t)k][ctx * 4 + b]++;
    }
    context = (context << 2 | b) & ((1u << (2 * order)) - 1);
    run++;
  }
}

// The same for both strands of s; rc is room for the reverse complement.
static void countBothStrands(const uint8_t *s, int len, int order, int lowest,
                             std::vector<std::vector<int64_t>> *counts, std::vector<uint8_t> *rc) {
  // With lowest equal to order, as ownChain calls it, only counts[order] is touched and the lower
  // tables may stay empty.
  countStrand(s, len, order, lowest, counts);
  rc->resize((size_t)len);
  for (int i = 0; i < len; i++) (*rc)[(size_t)i] = s[len - 1 - i] > 3 ? 4 : (uint8_t)(3 - s[len - 1 - i]);
  countStrand(rc->data(), len, order, lowest, counts);
}

MarkovChain fitMarkovChain(const CodeSeqs &seqs, int order, double pseudo, int threads) {
  auto empty = [&]() {
    std::vector<std::vector<int64_t>> c((size_t)order + 1);
    // Order k has 4^k contexts of four cells, 4^(k + 1) in all: 1024 for k = 4.
    for (int k = 0; k <= order; k++) c[(size_t)k].assign((size_t)4 << (2 * k), 0);
    return c;
  };
  std::vector<std::vector<int64_t>> all = empty();
  const size_t kPiece = 256;
  size_t n = seqs.codes.size();
  std::mutex adding;
  parallelFor((int)((n + kPiece - 1) / kPiece), threads, [&](int piece) {
    // Counting into private tables means the lock is taken once a piece, not once a word.
    std::vector<std::vector<int64_t>> mine = empty();
    std::vector<uint8_t> rc;
    for (size_t q = (size_t)piece * kPiece; q < n && q < (size_t)(piece + 1) * kPiece; q++) {
      countBothStrands(seqs.codes[q], seqs.lens[q], order, 0, &mine, &rc);
    }
    std::lock_guard<std::mutex> lock(adding);
    for (size_t k = 0; k < all.size(); k++)
      for (size_t c = 0; c < all[k].size(); c++) all[k][c] += mine[k][c];
  });
  MarkovChain m{order, {}};
  for (int k = 0; k <= order; k++) {
    std::vector<double> cum(all[(size_t)k].size());
    for (size_t ctx = 0; ctx < cum.size() / 4; ctx++) {
      double total = 0;
      for (int b = 0; b < 4; b++) total += (double)all[(size_t)k][ctx * 4 + b] + pseudo;
      // Counts 3, 0, 1, 0 with pseudo 0.5 total 6 and give 0.583, 0.667, 0.917 and 1. A context
      // never seen gives equal shares, provided pseudo is above 0.
      double sum = 0;
      for (int b = 0; b < 4; b++) {
        sum += (double)all[(size_t)k][ctx * 4 + b] + pseudo;
        cum[ctx * 4 + b] = sum / total;
      }
      cum[ctx * 4 + 3] = 1;  // the last base takes whatever rounding leaves
    }
    m.cumulative.push_back(cum);
  }
  return m;
}

MarkovChain ownChain(const MarkovChain &pooled, const uint8_t *s, int len, double weight) {
  int order = pooled.order;
  std::vector<std::vector<int64_t>> counts((size_t)order + 1);
  counts[(size_t)order].assign((size_t)4 << (2 * order), 0);
  std::vector<uint8_t> rc;
  countBothStrands(s, len, order, order, &counts, &rc);
  const std::vector<int64_t> &own = counts[(size_t)order];
  MarkovChain m = pooled;
  std::vector<double> &cum = m.cumulative[(size_t)order];
  const std::vector<double> &from = pooled.cumulative[(size_t)order];
  for (size_t ctx = 0; ctx < cum.size() / 4; ctx++) {
    const int64_t *c = own.data() + ctx * 4;
    int64_t total = c[0] + c[1] + c[2] + c[3];
    // A context the sequence lacks keeps the pooled shares.
    if (total == 0) continue;
    double sum = 0, before = 0;
    // The pooled share p is recovered as a difference of cumulative values. With weight 4, equal
    // pooled shares and six C's as the only counts, the result is 0.1, 0.8, 0.9; the fourth entry
    // stays the 1 copied from pooled.
    for (int b = 0; b < 3; b++) {
      double p = from[ctx * 4 + (size_t)b] - before;
      before = from[ctx * 4 + (size_t)b];
      sum += ((double)c[b] + weight * p) / ((double)total + weight);
      cum[ctx * 4 + (size_t)b] = sum;
    }
  }
  return m;
}

void drawFromChain(const MarkovChain &chain, const uint8_t *like, int len, RandomStream *r, uint8_t *out) {
  int run = 0;
  unsigned context = 0;
  unsigned mask = (1u << (2 * chain.order)) - 1;
  for (int i = 0; i < len; i++) {
    // A 4 takes no draw from the stream and restarts the context, so the next base comes from
    // order 0.
    if (like[i] > 3) {
      out[i] = 4;
      run = 0;
      context = 0;
      continue;
    }
    int k = run < chain.order ? run : chain.order;
    const double *cum = chain.cumulative[(size_t)k].data() + (size_t)(context & ((1u << (2 * k)) - 1)) * 4;
    // The top 53 bits scaled by 2^-53 give u in [0, 1), exact in a double. For shares 0.1, 0.8,
    // 0.9, a u of 0.5 reaches only the first and yields base 1.
    double u = (double)(nextBits(r) >> 11) * 0x1.0p-53;
    // The first base whose cumulative share passes u: the cumulative
    // shares never fall, so it is the count of those u reaches (without a
    // branch the draws cannot foresee).
    uint8_t b = (uint8_t)((u >= cum[0]) + (u >= cum[1]) + (u >= cum[2]));
    out[i] = b;
    context = (context << 2 | b) & mask;
    run++;
  }
}
