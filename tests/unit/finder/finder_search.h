// A small search world for the Tolvex unit tests: sequences read from text,
// an even background, window scores, and a candidate array.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "bgscore.h"
#include "encoding.h"
#include "finder_testutil.h"
#include "motif.h"

struct World {
  Input in = defaultInput();
  SeqOwner seqs;
  Seq *&head = seqs.head;
  double bg[kMarkovCells] = {};
  std::vector<Motif *> slots;
  Motif *scratch = nullptr;
  Motifs extra;  // motifs a test makes besides the candidates

  // Reads text with width w and topSeq top; every cell of the background is
  // ln 0.25 (order 3), pseudocounts 0.75 each.
  World(const std::string &text, int w, int top, int cand = 30) {
    in.width = w;
    in.topSeq = top;
    in.mtfCand = cand;
    in.scanCut = std::log(10.0 * w);
    int64_t counts[kMarkovCells];
    readSeqFile(textStream(text), 1, &head, counts, &in, 1);
    if (in.topSeq > in.seqNum) in.topSeq = in.seqNum;
    in.confirmSeq = in.seqNum;
    in.bgOrder = 3;
    for (double &x : bg) x = std::log(0.25);
    for (double &p : in.pseudo) p = 0.75;
    in.pseudoSum = 3;
    in.minMatch = (int)std::ceil(w * 0.25 + 3 * std::pow(w * 0.25 * 0.75, 0.5));
    wholeBgScore(head, bg, &in);
    slots.resize(cand);
    for (Motif *&m : slots) initMotif(&m, w);
    initMotif(&scratch, w);
  }
  World(const World &) = delete;
  World &operator=(const World &) = delete;
  // The candidates and the scratch motif trade places, but together they
  // stay the motifs made here.
  ~World() {
    for (Motif *m : slots) freeMotif(m);
    freeMotif(scratch);
  }
  Seq *seq(int i) {
    Seq *s = head;
    while (i--) s = s->next;
    return s;
  }
  int seeded() {
    int n = 0;
    for (Motif *m : slots) n += m->seeded;
    return n;
  }
};

// The sites of a motif as (pos, letters) pairs.
inline std::vector<std::pair<int, std::string>> sites(const Motif *m, int w) {
  std::vector<std::pair<int, std::string>> v;
  for (const Align *a = m->head; a; a = a->next) v.push_back({sitePos(a), letters(a->codes, w)});
  return v;
}
