#include "buildseqs.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "fatal.h"
#include "memorylimit.h"
#include "recordmap.h"
#include "strands.h"
#include "threads.h"

namespace {
enum Made : uint8_t { kDone, kDrawsPending };
}  // namespace

// Reverse strand and counts of a record whose forward codes are all bases.
static void finishSeq(Seq *s, ForwardWords *w) {
  reverseComplement(s->fwd, s->rev, s->len);
  unsigned last = 0;
  countForward(s->fwd, s->len, 0, &last, w);
}

namespace {
// What a record's block holds besides its codes and window scores.
struct Extras {
  bool top;      // the seed flags of a top sequence
  bool letters;  // the letters as read
  bool maskLower;
};
}  // namespace

// One record's block: the record, both strands' window scores (16 bytes a
// base), both strands' codes (2 bytes a base), the seed flags of a top
// sequence, the letters when kept and the name: the bytes in use.
static size_t usedBytes(const RecordText &r, Extras x, int width) {
  size_t nWin = (size_t)windowCount((int)r.len, width);
  return sizeof(Seq) + 2 * nWin * sizeof(double) + 2 * r.len + (x.top ? 2 * nWin : 0) +
         (x.letters ? r.len : 0) + r.nameLen + 1;
}

uint64_t recordNeed(uint64_t len, uint64_t nameLen, int width, bool letters) {
  uint64_t nWin = len < (uint64_t)width ? 0 : len - (uint64_t)width + 1;
  return (sizeof(Seq) + 2 * nWin * sizeof(double) + 2 * len + (letters ? len : 0) + nameLen + 1 + 15) / 16 * 16;
}

// The block's place in the mapping: whole multiples of 16 bytes, so that
// the next block's record and doubles keep their alignment.
static size_t blockBytes(const RecordText &r, Extras x, int width) {
  return (usedBytes(r, x, width) + kRecordGuardBytes + 15) / 16 * 16;
}

// Lays the record out in its zeroed block. Runs on workers.
static Made createSeq(const RecordText &r, Extras x, int width, char *block, ForwardWords *w) {
  static_assert(sizeof(Seq) % alignof(double) == 0, "window scores follow the record");
  int len = (int)r.len;
  int nWin = windowCount(len, width);
  size_t bgBytes = 2 * (size_t)nWin * sizeof(double);
  size_t codeBytes = 2 * r.len;
  size_t flagBytes = x.top ? 2 * (size_t)nWin : 0;
  size_t letterBytes = x.letters ? r.len : 0;
  Seq *s = reinterpret_cast<Seq *>(block);
  s->fwdBg = reinterpret_cast<double *>(block + sizeof(Seq));
  s->revBg = s->fwdBg + nWin;
  s->fwd = reinterpret_cast<uint8_t *>(block + sizeof(Seq) + bgBytes);
  s->rev = s->fwd + r.len;
  if (x.top) {
    s->fwdUsed = s->fwd + codeBytes;
    s->revUsed = s->fwdUsed + nWin;
  }
  if (x.letters) s->letters = s->fwd + codeBytes + flagBytes;
  s->name = block + sizeof(Seq) + bgBytes + codeBytes + flagBytes + letterBytes;
  memcpy(s->name, r.name, r.nameLen);
  s->len = len;
  bool allBases = encodeForward(r.text, s->fwd, len, x.maskLower);
  if (x.letters) memcpy(s->letters, s->fwd, r.len);
  if (!allBases) return kDrawsPending;
  finishSeq(s, w);
  return kDone;
}

// The records of every reading, one mapping a reading, kept until
// freeSeqs. One mapping instead of an allocation per record; on 2 MB
// pages where the system has them, so that the first touches of the
// records' memory (on one thread a tenth of a run on many short records)

static std::vector<size_t> chunkBounds(const RecordText *recs, size_t n, int threads) {
  const uint64_t kRecordCost = 256, kMaxChunks = 256;
  std::vector<size_t> bounds{0};
  if (threads > 1) {
    uint64_t total = 0;
    for (size_t k = 0; k < n; k++) total += recs[k].len + kRecordCost;
    uint64_t chunks = (uint64_t)threads * 8 < kMaxChunks ? (uint64_t)threads * 8 : kMaxChunks;
    uint64_t share = total / chunks + 1, sum = 0;
    for (size_t k = 0; k < n; k++) {
      sum += recs[k].len + kRecordCost;
      if (sum >= share) {
        bounds.push_back(k + 1);
        sum = 0;
      }
    }
  }
  if (bounds.back() != n) bounds.push_back(n);
  return bounds;
}

namespace {
// What became of one record.
struct Built {
  size_t at;  // offset of its block in the reading's mapping
  Made state;
};
}  // namespace

void buildSeqs(const RecordText *recs, size_t n, Input *in, int threads, int64_t *counts,
               Seq **head, Seq **tail, const RecordLimits &limits) {
  // The flags go to the first sequences by the -t value as given; it is
  // clipped only after the whole file is read.
  int64_t before = in->seqNum, topSeq = in->topSeq;
  int width = in->width;
  auto extras = [&](size_t k) {
    return Extras{before + (int64_t)k < topSeq, in->keepLetters != 0, in->maskLowercase != 0};
  };
  MappedArray<Built> built;
  reserveMore(&built, n);
  built.size = n;
  Built *b = built.data;
  // Each record's place, and the first failure in file order: a serial
  // reading would have stopped there.
  size_t total = 0;
  for (size_t k = 0; k < n; k++) {
    if (recs[k].len > (uint64_t)limits.maxLen) errorExit("Input sequence too long.");
    size_t bytes = blockBytes(recs[k], extras(k), width);
    if (bytes > limits.maxBlock) exitOutOfMemory();
    b[k] = {total, kDone};
    total += bytes;
  }
  checkMemoryNeed(total, (std::to_string(n) + " input sequences").c_str(),
                  "give fewer or shorter sequences");
  char *blocks = mapRecords(total);
  auto seqOf = [&](size_t k) { return reinterpret_cast<Seq *>(blocks + b[k].at); };
  if (kRecordGuardBytes > 0)
    for (size_t k = 0; k < n; k++) {
      size_t end = k + 1 < n ? b[k + 1].at : total;
      poisonGap(blocks + b[k].at + usedBytes(recs[k], extras(k), width), blocks + end);
    }
  std::vector<size_t> bounds = chunkBounds(recs, n, threads);
  int chunks = (int)bounds.size() - 1;
  // Each chunk counts into a table of its own, added to the total when the
  // chunk is done (integer sums: the order they come in does not matter).
  ForwardWords all{};
  std::mutex adding;
  auto runChunk = [&](int c, bool afterDraws) {
    ForwardWords w{};
    for (size_t k = bounds[c]; k < bounds[c + 1]; k++)
      if (!afterDraws)
        b[k].state = createSeq(recs[k], extras(k), width, blocks + b[k].at, &w);
      else if (b[k].state == kDrawsPending)
        finishSeq(seqOf(k), &w);
    std::lock_guard<std::mutex> lock(adding);
    addWords(&all, w);
  };
  parallelFor(chunks, threads, [&](int c) { runChunk(c, false); });
  // The draws, in file order; then the records that waited for them.
  bool pending = false;
  for (size_t k = 0; k < n; k++)
    if (b[k].state == kDrawsPending) {
      drawOthers(seqOf(k)->fwd, seqOf(k)->len);
      pending = true;
    }
  if (pending) parallelFor(chunks, threads, [&](int c) { runChunk(c, true); });
  addBothStrands(all, counts);
  for (size_t k = 0; k < n; k++) {
    if (*tail)
      (*tail)->next = seqOf(k);
    else
      *head = seqOf(k);
    *tail = seqOf(k);
  }
  in->seqNum += (int)n;
}
