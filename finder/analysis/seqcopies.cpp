/*
 * Builds linked lists of sequence records whose arrays live in a SeqCopies, so that a further
 * search can write scores and seed flags without touching those of the source records. layOut
 * sizes the arrays, copies each record and redirects its pointers. copySeqs stops there, while the
 * other two makers have fillStrands write new letters and both strands into the space left behind
 * each record's flags.
 */
#include "seqcopies.h"

#include <cstring>

#include "markovcontrols.h"
#include "shuffle.h"
#include "strands.h"

// The records with their window scores and seed flags; extraBytes a base
// more for what the caller lays out itself.
static Seq *layOut(const std::vector<const Seq *> &from, int topSeq, int width, size_t extraBytes,
                   SeqCopies *c) {
  size_t scores = 0, bytes = 0;
  for (size_t k = 0; k < from.size(); k++) {
    size_t nWin = (size_t)windowCount(from[k]->len, width);
    scores += 2 * nWin;
    bytes += ((int)k < topSeq ? 2 * nWin : 0) + extraBytes * (size_t)from[k]->len;
  }
  // The records of c are wiped here while from is still read below, so from must not point into c.
  // The arrays get their full size before pointers into them are taken, as a later resize would
  // leave those dangling.
  c->seqs.assign(from.size(), Seq{});
  c->scores.assign(scores, 0);
  c->bytes.assign(bytes, 0);
  size_t at = 0, atBytes = 0;
  for (size_t k = 0; k < from.size(); k++) {
    Seq &s = c->seqs[k];
    // After this copy fwd, rev and letters still point at the source's arrays; only fillStrands
    // replaces them.
    s = *from[k];
    size_t nWin = (size_t)windowCount(s.len, width);
    s.fwdBg = c->scores.data() + at;
    s.revBg = s.fwdBg + nWin;
    at += 2 * nWin;
    // Records past topSeq keep null flags, which clearSeedFlags tests for.
    s.fwdUsed = s.revUsed = nullptr;
    if ((int)k < topSeq) {
      s.fwdUsed = c->bytes.data() + atBytes;
      s.revUsed = s.fwdUsed + nWin;
      atBytes += 2 * nWin;
    }
    atBytes += extraBytes * (size_t)s.len;
    s.next = k + 1 < from.size() ? &c->seqs[k + 1] : nullptr;
  }
  return c->seqs.empty() ? nullptr : &c->seqs[0];
}

Seq *copySeqs(const std::vector<const Seq *> &from, int topSeq, int width, SeqCopies *c) {
  return layOut(from, topSeq, width, 0, c);
}

// Lays out the letters and both strands of each copy at the end of its
// bytes (as layOut placed them), from make(k, letters).
template <class Make>
static void fillStrands(const std::vector<const Seq *> &from, int topSeq, int width, uint64_t seed,
                        uint64_t stream, SeqCopies *c, Make make) {
  size_t atBytes = 0;
  for (size_t k = 0; k < from.size(); k++) {
    Seq &s = c->seqs[k];
    size_t nWin = (size_t)windowCount(s.len, width);
    // The offsets must step just as in layOut: flags for the first topSeq, then three bytes a
    // base, 300 for a sequence of 100.
    if ((int)k < topSeq) atBytes += 2 * nWin;
    uint8_t *letters = c->bytes.data() + atBytes;
    atBytes += 3 * (size_t)s.len;
    RandomStream r = controlStream(seed, (uint64_t)k, stream);
    // Any draws of make come first and the strand fill goes on from the same stream; swapping the
    // two would change the drawn copies.
    make(k, letters, &r);
    s.letters = letters;
    s.fwd = letters + s.len;
    s.rev = s.fwd + s.len;
    // The letters keep codes of 4 and up, but the strand gets only 0..3, since seqBgScore reads
    // strand codes as base-4 digits.
    for (int i = 0; i < s.len; i++) s.fwd[i] = letters[i] < 4 ? letters[i] : (uint8_t)uniformBelow(&r, 4);
    // Made from the filled forward strand, so that both strands agree on the drawn bases.
    reverseComplement(s.fwd, s.rev, s.len);
  }
}

Seq *copySeqsWithLetters(const std::vector<const Seq *> &from, const std::vector<const uint8_t *> &letters,
                         int topSeq, int width, uint64_t seed, uint64_t stream, SeqCopies *c) {
  Seq *head = layOut(from, topSeq, width, 3, c);
  fillStrands(from, topSeq, width, seed, stream, c, [&](size_t k, uint8_t *to, RandomStream *) {
    memcpy(to, letters[k], (size_t)from[k]->len);
  });
  return head;
}

Seq *chainDrawnSeqs(const std::vector<const Seq *> &from, int topSeq, int width, double weight, uint64_t seed,
                    uint64_t stream, int threads, SeqCopies *c) {
  CodeSeqs all;
  for (const Seq *q : from) {
    all.codes.push_back(q->letters);
    all.lens.push_back(q->len);
  }
  // One pooled fit serves every copy; only the blend with a sequence's own words is made for each.
  MarkovChain pooled = fitMarkovChain(all, kControlChainOrder, kControlChainPseudo, threads);
  Seq *head = layOut(from, topSeq, width, 3, c);
  fillStrands(from, topSeq, width, seed, stream, c, [&](size_t k, uint8_t *to, RandomStream *r) {
    MarkovChain own = ownChain(pooled, from[k]->letters, from[k]->len, weight);
    drawFromChain(own, from[k]->letters, from[k]->len, r, to);
  });
  return head;
}

void clearSeedFlags(Seq *s, int top, int width) {
  for (int n = 0; s && n < top; s = s->next, n++) {
    int nWin = windowCount(s->len, width);
    if (s->fwdUsed) memset(s->fwdUsed, 0, (size_t)nWin);
    if (s->revUsed) memset(s->revUsed, 0, (size_t)nWin);
  }
}
