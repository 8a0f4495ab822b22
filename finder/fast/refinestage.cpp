#include "refinestage.h"

#include "logcache.h"

namespace {

// One candidate's refinement, one evaluation at a time: next() prepares the
// evaluation the pass needs (the score at the start of a pass, or the motif
// with the current site counted out) and apply() acts on its result.
struct Refining {
  Motif *m = nullptr;
  LogCache cache;
  int passesLeft = 0;
  bool inPass = false;
  bool atStart = false;  // the pending evaluation starts a pass
  double best = 0;
  Align *prev = nullptr;
  Align *cur = nullptr;
};

// False once every pass is done.
bool next(Refining &r, int w) {
  Motif *m = r.m;
  for (;;) {
    if (!r.inPass) {
      if (r.passesLeft == 0) return false;
      r.passesLeft--;
      if (!m->seeded || m->siteNum == m->lastSiteNum) continue;
      m->lastSiteNum = m->siteNum;
      r.atStart = true;
      return true;
    }
    if (!r.cur) {
      r.inPass = false;
      continue;
    }
    // The sites' codes lie all over the sequences: ask for the next site's
    // while this one is worked on.
    if (r.cur->next) __builtin_prefetch(r.cur->next->codes);
    addSegment(m, r.cur->codes, w, r.cur->bgScore, -1);
    r.atStart = false;
    return true;
  }
}

void apply(Refining &r, int w, double f) {
  Motif *m = r.m;
  if (r.atStart) {
    r.best = f;
    r.prev = nullptr;
    r.cur = m->head;
    r.inPass = true;
    return;
  }
  Align *cur = r.cur;
  if (f > r.best) {
    r.best = f;
    Align *after = cur->next;
    if (r.prev)
      r.prev->next = after;
    else
      m->head = after;
    if (!after) m->tail = r.prev;
    releaseAlign(cur);
    r.cur = after;
  } else {
    addSegment(m, cur->codes, w, cur->bgScore, +1);
    r.prev = cur;
    r.cur = cur->next;
  }
}

}  // namespace

void refinePair(const Input *in, Motif *a, Motif *b, int passes) {
  int w = in->width;
  Refining ra, rb;
  ra.m = a;
  ra.passesLeft = passes;
  rb.m = b;
  rb.passesLeft = b ? passes : 0;
  bool wa = next(ra, w), wb = b && next(rb, w);
  while (wa && wb) {
    double fa, fb;
    motifInfoCachedPair(a, ra.cache, b, rb.cache, in, &fa, &fb);
    apply(ra, w, fa);
    apply(rb, w, fb);
    wa = next(ra, w);
    wb = next(rb, w);
  }
  for (; wa; wa = next(ra, w)) apply(ra, w, motifInfoCached(a, in, ra.cache));
  for (; wb; wb = next(rb, w)) apply(rb, w, motifInfoCached(b, in, rb.cache));
}
