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

// The motif of one seed window: every window of the first `gather`
// sequences that matches it, scored.
static void gatherSeed(const SeedWindow &win, const std::vector<Seq *> &byIndex, Seq *seqs, const Input *in,
                       int gather, Motif *m) {
  int w = in->width;
  int maxMis = w - in->minMatch;
  {
    Seq *s = byIndex[(size_t)win.seq];
    const uint8_t *seed = win.forward ? s->fwd + win.start : s->rev + mirrorWindow(win.start, s->len, w);
    clearMotif(m, in);
    Seq *q = seqs;
    for (int t = 0; q && t < gather; t++, q = q->next)
      for (int k = 0; k <= q->len - w; k++) {
        if (match(seed, q->fwd + k, w, maxMis)) {
          addAlign(q, k + 1, q->fwd + k, q->fwdBg[k], m);
          addSegment(m, q->fwd + k, w, q->fwdBg[k], +1);
        }
        if (match(seed, q->rev + k, w, maxMis)) {
          addAlign(q, -(k + 1), q->rev + k, q->revBg[k], m);
          addSegment(m, q->rev + k, w, q->revBg[k], +1);
        }
      }
    motifInfo(m, in);
  }
}

void offerSeedWindows(const std::vector<SeedWindow> &windows, Seq *seqs, const Input *in, int gather,
                      Motif **motifs, Motif **mtf, int threads) {
  std::vector<Seq *> byIndex;
  for (Seq *s = seqs; s; s = s->next) byIndex.push_back(s);
  if (threads <= 1) {
    for (const SeedWindow &win : windows) {
      gatherSeed(win, byIndex, seqs, in, gather, *mtf);
      insertSeed(motifs, mtf, in->mtfCand);
    }
    return;
  }
  // Each window's motif made on the threads, then offered in order: the
  // array is the one the loop above makes.
  std::vector<Motif *> made(windows.size());
  for (Motif *&m : made) initMotif(&m, in->width);
  parallelFor((int)windows.size(), threads,
              [&](int k) { gatherSeed(windows[(size_t)k], byIndex, seqs, in, gather, made[(size_t)k]); });
  for (Motif *m : made) {
    insertSeed(motifs, &m, in->mtfCand);  // m is then the motif pushed out, or itself
    freeMotif(m);
  }
}
