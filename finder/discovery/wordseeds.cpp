#include "wordseeds.h"

#include <algorithm>
#include <string>

#include "fisher.h"
#include "seeds.h"
#include "threads.h"

static uint32_t reverseWord(uint32_t w, int len) {
  uint32_t r = 0;
  for (int i = 0; i < len; i++, w >>= 2) r = r << 2 | (3 - (w & 3));
  return r;
}

static int baseAt(uint32_t w, int len, int i) { return (int)(w >> (2 * (len - 1 - i)) & 3); }

std::string wordText(const EnrichedWord &w) {
  std::string s;
  for (int i = 0; i < w.len; i++) s += "ACGT"[baseAt(w.word, w.len, i)];
  return s;
}

static bool usable(const MaskedSeqs &s, size_t k, int i) {
  return s.seqs.codes[k][i] < 4 && (s.masks.empty() || !s.masks[k] || !s.masks[k][i]);
}

// Calls f(position, word, reverse complement) for every word of len bases of
// sequence k, over usable bases only.
template <class F>
static void eachWord(const MaskedSeqs &s, size_t k, int len, F f) {
  const uint8_t *c = s.seqs.codes[k];
  uint32_t fwd = 0, rev = 0, mask = len == 16 ? ~0u : (1u << (2 * len)) - 1;
  int run = 0;
  for (int i = 0; i < s.seqs.lens[k]; i++) {
    if (!usable(s, k, i)) {
      run = 0;
      continue;
    }
    fwd = (fwd << 2 | c[i]) & mask;
    rev = rev >> 2 | (uint32_t)(3 - c[i]) << (2 * (len - 1));
    if (++run >= len) f(i - len + 1, fwd, rev);
  }
}

// Sequences holding each word of len bases (by the lesser of it and its
// reverse complement), once each.
static std::vector<int64_t> countWords(const MaskedSeqs &s, int len) {
  std::vector<int64_t> hits((size_t)1 << (2 * len), 0);
  std::vector<int32_t> last(hits.size(), -1);
  for (size_t k = 0; k < s.seqs.codes.size(); k++)
    eachWord(s, k, len, [&](int, uint32_t fwd, uint32_t rev) {
      uint32_t w = std::min(fwd, rev);
      if (last[w] != (int32_t)k) {
        last[w] = (int32_t)k;
        hits[w]++;
      }
    });
  return hits;
}

bool wordsOverlap(uint32_t a, int lenA, uint32_t b, int lenB) {
  int need = std::min(lenA, lenB) - 1;
  for (uint32_t x : {b, reverseWord(b, lenB)})
    for (int s = -(lenB - 1); s < lenA; s++) {  // x's first base faces a's base s
      int from = std::max(0, s), to = std::min(lenA, s + lenB);
      if (to - from < need) continue;
      bool same = true;
      for (int i = from; i < to && same; i++) same = baseAt(a, lenA, i) == baseAt(x, lenB, i - s);
      if (same) return true;
    }
  return false;
}

std::vector<EnrichedWord> enrichedWords(const MaskedSeqs &positives, const MaskedSeqs &controls, int most,
                                        int shortest, int longest) {
  shortest = std::max(shortest, 4);
  longest = std::min(longest, 8);
  int64_t n = (int64_t)positives.seqs.codes.size(), m = (int64_t)controls.seqs.codes.size();
  std::vector<EnrichedWord> ranked;
  for (int len = shortest; len <= longest; len++) {
    std::vector<int64_t> pos = countWords(positives, len), ctl = countWords(controls, len);
    for (uint32_t w = 0; w < (uint32_t)pos.size(); w++) {
      int64_t a = pos[w], c = ctl[w];
      // Counts live under the lesser word only; more than the controls give.
      if (a < 2 || (m > 0 ? a * m <= c * n : false)) continue;
      ranked.push_back({w, len, a, c, log10FisherUpper(a, n, c, m)});
    }
  }
  std::sort(ranked.begin(), ranked.end(), [](const EnrichedWord &x, const EnrichedWord &y) {
    if (x.log10p != y.log10p) return x.log10p < y.log10p;
    if (x.hits != y.hits) return x.hits > y.hits;
    if (x.len != y.len) return x.len > y.len;
    return x.word < y.word;
  });
  std::vector<EnrichedWord> kept;
  for (const EnrichedWord &w : ranked) {
    if ((int)kept.size() >= most) break;
    bool copy = false;
    for (const EnrichedWord &k : kept) copy = copy || wordsOverlap(k.word, k.len, w.word, w.len);
    if (!copy) kept.push_back(w);
  }
  return kept;
}

std::vector<SeedWindow> wordSeedWindows(const std::vector<EnrichedWord> &words, const MaskedSeqs &positives,
                                        int width, int perWord) {
  std::vector<SeedWindow> out;
  for (const EnrichedWord &w : words) {
    int found = 0;
    for (size_t k = 0; k < positives.seqs.codes.size() && found < perWord; k++) {
      int len = positives.seqs.lens[k];
      if (len < width) continue;
      int at = -1;
      bool forward = true;
      eachWord(positives, k, w.len, [&](int p, uint32_t fwd, uint32_t rev) {
        if (at < 0 && (fwd == w.word || rev == w.word)) {
          at = p;
          forward = fwd == w.word;
        }
      });
      if (at < 0) continue;
      found++;
      int start = width >= w.len ? at - (width - w.len) / 2 : at + (w.len - width) / 2;
      start = std::min(std::max(start, 0), len - width);
      bool seen = false;
      for (const SeedWindow &s : out) seen = seen || (s.seq == (int)k && s.start == start);
      if (!seen) out.push_back({(int)k, start, forward});
    }
  }
  return out;
}

// The windows of `w` bases of one strand packed two bits a base (base j in
// bits 2j, 2j + 1), window k at words[k].
static void packWindows(const uint8_t *codes, int len, int w, uint64_t *words) {
  uint64_t word = 0;
  for (int i = 0; i < len; i++) {
    word = word >> 2 | (uint64_t)(codes[i] & 3) << (2 * (w - 1));
    if (i >= w - 1) words[i - w + 1] = word;
  }
}

// Positions where two packed windows differ: one bit a differing base,
// summed in place (the build targets no popcount instruction, and the
// library's popcount is a call).
static int mismatches(uint64_t a, uint64_t b) {
  uint64_t x = a ^ b;
  x = (x | x >> 1) & 0x5555555555555555ULL;
  x = (x + (x >> 2)) & 0x3333333333333333ULL;
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return (int)((x * 0x0101010101010101ULL) >> 56);
}

void offerSeedWindows(const std::vector<SeedWindow> &windows, Seq *seqs, const Input *in, int gather,
                      Motif **motifs, Motif **mtf, int threads) {
  std::vector<Seq *> byIndex;
  for (Seq *s = seqs; s; s = s->next) byIndex.push_back(s);
  int w = in->width;
  int maxMis = w - in->minMatch;
  // Every window of the sequences gathered from, packed once: a seed is
  // then matched by a few word operations a window.
  std::vector<Seq *> gathered;
  std::vector<size_t> at;
  size_t total = 0;
  for (Seq *q = seqs; q && (int)gathered.size() < gather; q = q->next) {
    gathered.push_back(q);
    at.push_back(total);
    total += q->len >= w ? (size_t)(q->len - w + 1) : 0;
  }
  std::vector<uint64_t> fwd(total), rev(total);
  for (size_t t = 0; t < gathered.size(); t++)
    if (gathered[t]->len >= w) {
      packWindows(gathered[t]->fwd, gathered[t]->len, w, fwd.data() + at[t]);
      packWindows(gathered[t]->rev, gathered[t]->len, w, rev.data() + at[t]);
    }
  // Each seed's matching windows found on the threads (reading only), then
  // its motif built and offered in the order of the seeds.
  struct Hit {
    int seq, k;
    bool forward;
  };
  std::vector<std::vector<Hit>> hits(windows.size());
  parallelFor((int)windows.size(), threads, [&](int i) {
    const SeedWindow &win = windows[(size_t)i];
    Seq *s = byIndex[(size_t)win.seq];
    const uint8_t *seed = win.forward ? s->fwd + win.start : s->rev + mirrorWindow(win.start, s->len, w);
    uint64_t packed = 0;
    packWindows(seed, w, w, &packed);
    std::vector<Hit> &mine = hits[(size_t)i];
    for (size_t t = 0; t < gathered.size(); t++) {
      const uint64_t *f = fwd.data() + at[t], *r = rev.data() + at[t];
      for (int k = 0; k <= gathered[t]->len - w; k++) {
        if (mismatches(packed, f[k]) <= maxMis) mine.push_back({(int)t, k, true});
        if (mismatches(packed, r[k]) <= maxMis) mine.push_back({(int)t, k, false});
      }
    }
  });
  for (const std::vector<Hit> &mine : hits) {
    Motif *m = *mtf;
    clearMotif(m, in);
    for (const Hit &h : mine) {
      Seq *q = gathered[(size_t)h.seq];
      int k = h.k;
      if (h.forward) {
        addAlign(q, k + 1, q->fwd + k, q->fwdBg[k], m);
        addSegment(m, q->fwd + k, w, q->fwdBg[k], +1);
      } else {
        addAlign(q, -(k + 1), q->rev + k, q->revBg[k], m);
        addSegment(m, q->rev + k, w, q->revBg[k], +1);
      }
    }
    motifInfo(m, in);
    insertSeed(motifs, mtf, in->mtfCand);
  }
}
