#include "motif.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>

#include "fatal.h"

// Freed site nodes are kept for reuse: the seed stage empties and refills the
// scratch motif once per seed, and reusing nodes keeps that stage free of
// allocations once the pool has grown to the largest seed motif. Nodes come
// in blocks, without a heap header each: scanning keeps millions of sites on
// large inputs. Under AddressSanitizer each node is its own allocation, so
// that a node used after it was given back is caught. Candidates are built,
// scanned and refined on several threads at once: each thread keeps nodes of
// its own, so that adding and dropping sites takes no lock, and trades them
// with the shared pool in batches (and all of them when it ends).
#if defined(__SANITIZE_ADDRESS__)
static constexpr int kNodeBlock = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
static constexpr int kNodeBlock = 1;
#else
static constexpr int kNodeBlock = 4096;
#endif
#else
static constexpr int kNodeBlock = 4096;
#endif
static constexpr int kBatch = 256;
static_assert(sizeof(void *) != 8 || sizeof(Align) == 32, "a site node takes 32 bytes");
static Align *freeNodes = nullptr;
static std::mutex freeNodesLock;

namespace {

// Trivially destructible: a thread_local with a destructor is registered at
// its first use on each thread by an allocation whose failure glibc cannot
// report (it aborts the process, "failed to register TLS destructor"). A
// thread's nodes go back to the pool through a thread-specific key's
// destructor instead, which pthread_setspecific arms without allocating (the
// first keys' slots are in the thread's descriptor).
struct LocalNodes {
  Align *head = nullptr;
  Align *tail = nullptr;
  int count = 0;
  bool watched = false;  // the thread's end gives the nodes back
};

}  // namespace

static thread_local LocalNodes localNodes;

static void giveBackAll(void *nodes) {
  LocalNodes &l = *static_cast<LocalNodes *>(nodes);
  if (!l.head) return;
  std::lock_guard<std::mutex> hold(freeNodesLock);
  l.tail->next = freeNodes;
  freeNodes = l.head;
  l.head = l.tail = nullptr;
  l.count = 0;
}

static void watchThreadEnd(LocalNodes &l) {
  static pthread_key_t key;
  static const bool made = pthread_key_create(&key, giveBackAll) == 0;
  if (made) pthread_setspecific(key, &l);
  l.watched = true;
}

static void pushLocal(Align *a) {
  LocalNodes &l = localNodes;
  if (!l.watched) watchThreadEnd(l);
  a->next = l.head;
  if (!l.head) l.tail = a;
  l.head = a;
  l.count++;
}

static Align *newNode() {
  LocalNodes &l = localNodes;
  if (!l.head) {
    std::lock_guard<std::mutex> hold(freeNodesLock);
    for (int i = 0; i < kBatch && freeNodes; i++) {
      Align *a = freeNodes;
      freeNodes = a->next;
      pushLocal(a);
    }
    if (!l.head) {
      Align *block = static_cast<Align *>(malloc(sizeof(Align) * kNodeBlock));
      if (!block) exitOutOfMemory();
      for (int i = 0; i < kNodeBlock; i++) pushLocal(block + i);
    }
  }
  Align *a = l.head;
  l.head = a->next;
  if (!l.head) l.tail = nullptr;
  l.count--;
  return a;
}

// Gives a node back; the site list that held it must not use it any more.
// A thread holding many spare nodes hands them to the shared pool.
void releaseAlign(Align *a) {
  LocalNodes &l = localNodes;
  pushLocal(a);
  if (l.count >= 4 * kBatch + kNodeBlock) {
    std::lock_guard<std::mutex> hold(freeNodesLock);
    l.tail->next = freeNodes;
    freeNodes = l.head;
    l.head = l.tail = nullptr;
    l.count = 0;
  }
}

static char *newString(int width) {
  char *s = static_cast<char *>(calloc((size_t)width + 1, 1));
  if (!s) exitOutOfMemory();
  return s;
}

// Zeroed memory in whole cache lines of its own: the candidates are scanned
// and refined on several threads, and a motif's score and counts, written at
// every evaluation, must not share a line with another thread's motif.
static void *lineAlloc(size_t size) {
  size_t whole = (size + 63) / 64 * 64;
  void *p = aligned_alloc(64, whole);
  if (!p) exitOutOfMemory();
  memset(p, 0, whole);
  return p;
}

void initMotif(Motif **slot, int width) {
  Motif *m = static_cast<Motif *>(lineAlloc(sizeof(Motif)));
  m->head = m->tail = nullptr;
  m->score = -1000;
  m->con = newString(width);
  m->rcon = newString(width);
  m->deg = newString(width);
  m->rdeg = newString(width);
  // Zeroed, so that a slot no seed ever reaches holds defined columns.
  m->cells = static_cast<Column *>(lineAlloc((size_t)width * sizeof(Column)));
  *slot = m;
}

void freeMotif(Motif *m) {
  for (Align *a = m->head; a;) {
    Align *next = a->next;
    releaseAlign(a);
    a = next;
  }
  free(m->cells);
  free(m->con);
  free(m->rcon);
  free(m->deg);
  free(m->rdeg);
  free(m);
}

void clearMotif(Motif *m, const Input *in) {
  m->score = 0;
  m->bgSum = 0;
  m->siteNum = 0;
  for (int i = 0; i < in->width; i++)
    for (int b = 0; b < 4; b++) {
      m->cells[i][b].count = 0;
      m->cells[i][b].logp = 0;
    }
  // The whole list goes back to the pool at once.
  if (m->head) {
    std::lock_guard<std::mutex> hold(freeNodesLock);
    m->tail->next = freeNodes;
    freeNodes = m->head;
  }
  m->head = m->tail = nullptr;
}

void addAlign(Seq *seq, int pos, const uint8_t *codes, double bgScore, Motif *m) {
  Align *a = newNode();
  a->seq = seq;
  a->codes = codes;
  assert(sitePos(a) == pos);
  (void)pos;
  a->bgScore = bgScore;
  a->next = nullptr;
  if (!m->head)
    m->head = a;
  else
    m->tail->next = a;
  m->tail = a;
}

void addSegment(Motif *m, const uint8_t *codes, int width, double bgScore, int weight) {
  m->bgSum = countedBg(m->bgSum, bgScore, weight);
  m->siteNum = m->siteNum + weight;
  for (int i = 0; i < width; i++) m->cells[i][codes[i]].count += weight;
}

void calcBlkLog(Column *cells, int n, int width, const double *pseudo, double pseudoSum) {
  for (int i = 0; i < width; i++)
    for (int b = 0; b < 4; b++) cells[i][b].logp = cellLogp(cells[i][b].count, pseudo[b], n, pseudoSum);
}

double blkMtfScore(Column *cells, const Input *in, int width, int n) {
  calcBlkLog(cells, n, width, in->pseudo, in->pseudoSum);
  double sum;
  siteLikelihoods<1>(&cells, width, &sum);
  return sum;
}

double storeScore(Motif *m, const Input *in, double l) {
  return storeScoreWith(m, in, l, scoreFactorLog(in, m->siteNum));
}

double storeScoreWith(Motif *m, const Input *in, double l, double logFactor) {
  int n = m->siteNum;
  int w = in->width;
  double d = l - m->bgSum;
  if (in->expBases == 0)
    m->score = logFactor * d / n / w;
  else
    m->score = (d - logFactor * n) / w;
  return m->score;
}

double motifInfo(Motif *m, const Input *in) {
  int n = m->siteNum;
  int w = in->width;
  if (n == 0) {
    m->score = 0;
    return 0;
  }
  return storeScore(m, in, blkMtfScore(m->cells, in, w, n));
}

double seqMtfScore(const uint8_t *codes, int width, const Column *cells) {
  double sum = 0;
  for (int i = 0; i < width; i++) sum += cells[i][codes[i]].logp;
  return sum;
}
