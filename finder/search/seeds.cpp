/*
 * Gathers the windows close to each seed into the scratch motif, scores it and offers it to the
 * candidate array. The used flags carry over between enumerateSeed calls: a seed marks its
 * identical windows in all the top sequences, and later seeds pass them over.
 */
#include "seeds.h"

#include "candidates.h"

int match(const uint8_t *seed, const uint8_t *win, int w, int maxMis) {
  int mis = 0;
  for (int j = 0; j < w; j++)
    if (seed[j] != win[j] && ++mis > maxMis) return 0;
  return mis > 0 ? 1 : -1;
}

static double motifScore(const Motif *m) { return m->score; }

bool insertSeed(Motif **motifs, Motif **mtf, int n) {
  // Taken before the offer, which can move the array's entries; the evicted motif then becomes the
  // scratch one.
  Motif *worst = motifs[0];
  if (!offerAscending(motifs, n, *mtf, motifScore)) return false;
  (*mtf)->seeded = 1;
  *mtf = worst;
  return true;
}

void enumerateSeed(Motif **mtf, const uint8_t *codes, Seq *seqs, const Input *in,
                   uint8_t *used, int nWin, Motif **motifs, Progress *progress,
                   uint64_t doneBefore) {
  int w = in->width;
  int maxMis = w - in->minMatch;
  for (int i = 0; i < nWin; i++) {
    if (progress) updateProgress(*progress, doneBefore + (uint64_t)i);
    if (used[i]) continue;
    Motif *m = *mtf;
    // After an insertion *mtf is the evicted motif, which may still hold its old sites.
    clearMotif(m, in);
    const uint8_t *seed = codes + i;
    Seq *q = seqs;
    for (int t = 0; t < in->topSeq; t++, q = q->next) {
      int last = q->len - w;
      for (int k = 0; k <= last; k++) {
        int r = match(seed, q->fwd + k, w, maxMis);
        if (r != 0) {
          addAlign(q, k + 1, q->fwd + k, q->fwdBg[k], m);
          addSegment(m, q->fwd + k, w, q->fwdBg[k], +1);
          if (r == -1) {
            // The mirror window would gather the same sites with the strands swapped, so it is
            // flagged as well.
            q->revUsed[mirrorWindow(k, q->len, w)] = 1;
            q->fwdUsed[k] = 1;
          }
        }
        r = match(seed, q->rev + k, w, maxMis);
        if (r != 0) {
          addAlign(q, -(k + 1), q->rev + k, q->revBg[k], m);
          addSegment(m, q->rev + k, w, q->revBg[k], +1);
          if (r == -1) {
            q->fwdUsed[mirrorWindow(k, q->len, w)] = 1;
            q->revUsed[k] = 1;
          }
        }
      }
    }
    motifInfo(m, in);
    insertSeed(motifs, mtf, in->mtfCand);
  }
}

void findCandidateMtf(const Input *in, Seq *seqs, Motif **motifs, Motif **mtf) {
  uint64_t total = 0, done = 0;
  Seq *q = seqs;
  for (int t = 0; t < in->topSeq; t++, q = q->next) total += 2 * (uint64_t)windowCount(q->len, in->width);
  Progress progress;
  startProgress(progress, "Finding candidate motifs", total, !in->quiet && in->local);
  q = seqs;
  for (int t = 0; t < in->topSeq; t++, q = q->next) {
    int nWin = windowCount(q->len, in->width);
    enumerateSeed(mtf, q->fwd, seqs, in, q->fwdUsed, nWin, motifs, &progress, done);
    done += (uint64_t)nWin;
    // The forward pass has already flagged the mirrors of its seeds in revUsed, so they are
    // skipped here.
    enumerateSeed(mtf, q->rev, seqs, in, q->revUsed, nWin, motifs, &progress, done);
    done += (uint64_t)nWin;
  }
  endProgress(progress);
}
