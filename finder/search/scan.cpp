/*
 * Grows and prunes candidate motifs by trial: a window is counted in or out, the motif is
 * evaluated again, and the change stays only when the score rises strictly. A rejected trial is
 * undone with the opposite addSegment, so the counts keep matching the site list.
 */
#include "scan.h"

#include "progress.h"

static double evaluate(Motif *m, const Input *in, LogCache *cache) {
  return cache ? motifInfoCached(m, in, *cache) : motifInfo(m, in);
}

int tryWindow(Motif *m, const Input *in, Seq *q, int pos, const uint8_t *codes, double bgScore,
              double *best, LogCache *cache) {
  int w = in->width;
  double t = seqMtfScore(codes, w, m->cells) - bgScore;
  // The negated test also turns away a ratio that is NaN.
  if (!(t > in->scanCut)) return 0;
  addSegment(m, codes, w, bgScore, +1);
  double f = evaluate(m, in, cache);
  if (f > *best) {
    addAlign(q, pos, codes, bgScore, m);
    *best = f;
    return 1;
  }
  addSegment(m, codes, w, bgScore, -1);
  return 2;
}

void scanning(Seq *seqs, const Input *in, Motif **motifs) {
  // Done counted in sequences scanned, over all candidates.
  uint64_t perMotif = (uint64_t)(in->confirmSeq - in->topSeq);
  Progress progress;
  startProgress(progress, "Scanning", perMotif * (uint64_t)in->mtfCand, !in->quiet && in->local);
  for (int i = 0; i < in->mtfCand; i++) {
    Motif *m = motifs[i];
    if (!m->seeded || m->score == 0) continue;
    Seq *q = seqs;
    for (int p = 0; p < in->topSeq; p++) q = q->next;
    for (int p = in->topSeq; p < in->confirmSeq; p++, q = q->next) {
      updateProgress(progress, (uint64_t)i * perMotif + (uint64_t)(p - in->topSeq));
      // An undone trial leaves its own value in m->score, so the score to beat is computed afresh
      // for each sequence.
      double best = motifInfo(m, in);
      int nWin = windowCount(q->len, in->width);
      for (int k = 0; k < nWin; k++) {
        tryWindow(m, in, q, k + 1, q->fwd + k, q->fwdBg[k], &best);
        tryWindow(m, in, q, -(k + 1), q->rev + k, q->revBg[k], &best);
      }
    }
  }
  endProgress(progress);
}

void refineMotif(const Input *in, Motif *m) {
  int w = in->width;
  if (!m->seeded || m->siteNum == m->lastSiteNum) return;
  // Noted before any removal: 12 sites with 2 dropped leave 12 against 10, so the next pass runs;
  // a pass that drops none lets the next return at once.
  m->lastSiteNum = m->siteNum;
  double best = motifInfo(m, in);
  Align *prev = nullptr;
  Align *cur = m->head;
  while (cur) {
    addSegment(m, cur->codes, w, cur->bgScore, -1);
    double f = motifInfo(m, in);
    if (f > best) {
      best = f;
      Align *next = cur->next;
      if (prev)
        prev->next = next;
      else
        m->head = next;
      // Dropping the only site leaves head and tail both null.
      if (!next) m->tail = prev;
      releaseAlign(cur);
      cur = next;
    } else {
      addSegment(m, cur->codes, w, cur->bgScore, +1);
      prev = cur;
      cur = cur->next;
    }
  }
}

void refine(const Input *in, Motif **motifs) {
  for (int i = 0; i < in->mtfCand; i++) refineMotif(in, motifs[i]);
}
