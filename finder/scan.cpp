#include "scan.h"

#include "progress.h"

// Tries one window: counted in when its log-likelihood ratio passes the
// cut-off, kept (as a site at pos) when the motif then scores above best,
// counted out otherwise. An undo does not evaluate again: logp and score keep
// what the evaluation with the window counted in left.
static void tryWindow(Motif *m, const Input *in, Seq *q, int pos, const uint8_t *codes,
                      double bgScore, double *best) {
  int w = in->width;
  double t = seqMtfScore(codes, w, m->cells) - bgScore;
  if (!(t > in->scanCut)) return;
  addSegment(m, codes, w, bgScore, +1);
  double f = motifInfo(m, in);
  if (f > *best) {
    addAlign(q, pos, codes, bgScore, m);
    *best = f;
  } else {
    addSegment(m, codes, w, bgScore, -1);
  }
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

void refine(const Input *in, Motif **motifs) {
  int w = in->width;
  for (int i = 0; i < in->mtfCand; i++) {
    Motif *m = motifs[i];
    if (!m->seeded || m->siteNum == m->lastSiteNum) continue;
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
}
