#include "fastaread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#include "encoding.h"
#include "fatal.h"
#include "strands.h"
#include "threads.h"

void growMapping(void **data, size_t *cap, size_t needed, size_t elementBytes) {
  size_t grown = *cap ? *cap : std::max(((size_t)1 << 17) / elementBytes, (size_t)1);
  while (grown < needed) {
    if (grown > SIZE_MAX / 4 / elementBytes) errorExit("Out of memory.");
    grown *= 2;
  }
  void *p = *data ? mremap(*data, *cap * elementBytes, grown * elementBytes, MREMAP_MAYMOVE)
                  : mmap(nullptr, grown * elementBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) errorExit("Out of memory.");
  *data = p;
  *cap = grown;
}

void unmapBytes(void *data, size_t bytes) {
  if (data) munmap(data, bytes);
}

bool nextLine(char *buf, size_t size, size_t *at, bool atEnd, Line *line) {
  while (*at < size) {
    char *p = buf + *at;
    size_t rest = size - *at;
    char *nl = static_cast<char *>(memchr(p, '\n', rest));
    if (!nl && !atEnd) return false;
    size_t len = nl ? (size_t)(nl - p) : rest;
    *at += nl ? len + 1 : len;
    if (char *nul = static_cast<char *>(memchr(p, '\0', len))) len = (size_t)(nul - p);
    while (len > 0 && isTrimByte((unsigned char)p[len - 1])) len--;
    if (len > 0) {
      *line = {p, len};
      return true;
    }
  }
  return false;
}

void splitRecords(char *buf, size_t size, bool keepLast, MappedArray<RecordText> *recs) {
  RecordText rec{};
  char *text = nullptr;  // where the record's text is gathered
  bool seenHeader = false;
  size_t at = 0;
  Line line;
  auto keep = [&]() {
    reserveMore(recs, 1);
    recs->data[recs->size++] = rec;
  };
  while (nextLine(buf, size, &at, true, &line)) {
    if (line.text[0] == '>') {
      if (seenHeader) keep();
      seenHeader = true;
      rec = {line.text, line.len, nullptr, 0};
    } else if (seenHeader) {
      // The gathered text ends before this line starts: moving the line down
      // overwrites only bytes already read.
      if (rec.len == 0)
        rec.text = text = line.text;
      else
        memmove(text + rec.len, line.text, line.len);
      rec.len += line.len;
    }
  }
  if (keepLast && rec.len > 0) keep();
}

enum Made : uint8_t { kDone, kDrawsPending, kTooLong, kNoMemory };

// Reverse strand and counts of a record whose forward codes are all bases.
static void finishSeq(Seq *s, ForwardWords *w) {
  reverseComplement(s->fwd, s->rev, s->len);
  unsigned last = 0;
  countForward(s->fwd, s->len, 0, &last, w);
}

// One record in one block: the record, both strands' window scores (16
// bytes a base), both strands' codes (2 bytes a base), the seed flags of a
// top sequence and the name. The record and the doubles keep their
// alignment at the front. Nothing here ends the run: it runs on workers.
static Made createSeq(const RecordText &r, bool top, int width, const RecordLimits &limits,
                      Seq **made, ForwardWords *w) {
  static_assert(sizeof(Seq) % alignof(double) == 0, "window scores follow the record");
  if (r.len > (uint64_t)limits.maxLen) return kTooLong;
  int len = (int)r.len;
  int nWin = windowCount(len, width);
  size_t bgBytes = 2 * (size_t)nWin * sizeof(double);
  size_t codeBytes = 2 * r.len;
  size_t flagBytes = top ? 2 * (size_t)nWin : 0;
  size_t bytes = sizeof(Seq) + bgBytes + codeBytes + flagBytes + r.nameLen + 1;
  char *block = bytes <= limits.maxBlock ? static_cast<char *>(calloc(bytes, 1)) : nullptr;
  if (!block) return kNoMemory;
  Seq *s = reinterpret_cast<Seq *>(block);
  s->fwdBg = reinterpret_cast<double *>(block + sizeof(Seq));
  s->revBg = s->fwdBg + nWin;
  s->fwd = reinterpret_cast<uint8_t *>(block + sizeof(Seq) + bgBytes);
  s->rev = s->fwd + r.len;
  if (top) {
    s->fwdUsed = s->fwd + codeBytes;
    s->revUsed = s->fwdUsed + nWin;
  }
  s->name = block + sizeof(Seq) + bgBytes + codeBytes + flagBytes;
  memcpy(s->name, r.name, r.nameLen);
  s->len = len;
  *made = s;
  if (!encodeForward(r.text, s->fwd, len)) return kDrawsPending;
  finishSeq(s, w);
  return kDone;
}

// Chunks of consecutive records, several a thread and of about equal cost (a
// record costs its bases and an allocation), so that uneven records still
// spread evenly; at most 256. Chunk c holds the records bounds[c] ..
// bounds[c + 1] - 1.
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

// What became of one record.
struct Built {
  Seq *seq;
  Made state;
};

void buildSeqs(const RecordText *recs, size_t n, Input *in, int threads, int64_t *counts,
               Seq **head, Seq **tail, const RecordLimits &limits) {
  MappedArray<Built> built;
  reserveMore(&built, n);
  built.size = n;
  Built *b = built.data;
  for (size_t k = 0; k < n; k++) b[k] = {nullptr, kDone};
  std::vector<size_t> bounds = chunkBounds(recs, n, threads);
  int chunks = (int)bounds.size() - 1;
  // The flags go to the first sequences by the -t value as given; it is
  // clipped only after the whole file is read.
  int64_t before = in->seqNum, topSeq = in->topSeq;
  int width = in->width;
  // Each chunk counts into a table of its own, added to the total when the
  // chunk is done (integer sums: the order they come in does not matter).
  ForwardWords all{};
  std::mutex adding;
  auto runChunk = [&](int c, bool afterDraws) {
    ForwardWords w{};
    for (size_t k = bounds[c]; k < bounds[c + 1]; k++)
      if (!afterDraws)
        b[k].state = createSeq(recs[k], before + (int64_t)k < topSeq, width, limits, &b[k].seq, &w);
      else if (b[k].state == kDrawsPending)
        finishSeq(b[k].seq, &w);
    std::lock_guard<std::mutex> lock(adding);
    addWords(&all, w);
  };
  parallelFor(chunks, threads, [&](int c) { runChunk(c, false); });
  // A serial reading would have stopped at the first failure.
  for (size_t k = 0; k < n; k++) {
    if (b[k].state != kTooLong && b[k].state != kNoMemory) continue;
    for (size_t j = 0; j < n; j++) free(b[j].seq);
    errorExit("%s", b[k].state == kTooLong ? "Input sequence too long." : "Out of memory.");
  }
  // The draws, in file order; then the records that waited for them.
  bool pending = false;
  for (size_t k = 0; k < n; k++)
    if (b[k].state == kDrawsPending) {
      drawOthers(b[k].seq->fwd, b[k].seq->len);
      pending = true;
    }
  if (pending) parallelFor(chunks, threads, [&](int c) { runChunk(c, true); });
  addBothStrands(all, counts);
  for (size_t k = 0; k < n; k++) {
    if (*tail)
      (*tail)->next = b[k].seq;
    else
      *head = b[k].seq;
    *tail = b[k].seq;
  }
  in->seqNum += (int)n;
}

// Reads into the free end of b, first doubling it when full. Returns whether
// the stream has ended (at its end or on a failed read).
static bool fill(FILE *f, MappedArray<char> *b) {
  reserveMore(b, 1);
  size_t want = b->cap - b->size;
  size_t got = fread(b->data + b->size, 1, want, f);
  b->size += got;
  return got < want;
}

static const char *fileName(int isInput, const Input *in) {
  const char *name = isInput ? in->seqFileName : in->bgSeqFileName;
  return name ? name : "";
}

// A byte-order mark would turn the first header into text before the first
// header, and the first record (the strongest) would be lost without a word.
static void checkByteOrderMark(const MappedArray<char> &b, int isInput, const Input *in) {
  if (b.size >= 3 && memcmp(b.data, "\xef\xbb\xbf", 3) == 0)
    errorExit("%s sequence file %s begins with a byte-order mark.", isInput ? "Input" : "Background",
              fileName(isInput, in));
}

// A failed read (a directory, an I/O error) is not the end of the input.
[[noreturn]] static void readFailed(int isInput, const Input *in) {
  errorExit("Can't read %s sequence file %s.", isInput ? "input" : "background",
            fileName(isInput, in));
}

void readInputRecords(FILE *f, Seq **head, Seq **tail, int64_t *counts, Input *in, int threads) {
  MappedArray<char> all;
  while (!fill(f, &all)) {
  }
  checkByteOrderMark(all, 1, in);
  // After a failed read the records completed before it are still made, as
  // a line-by-line reading makes them, so their failures come first.
  bool failed = ferror(f) != 0;
  MappedArray<RecordText> recs;
  splitRecords(all.data, all.size, !failed, &recs);
  buildSeqs(recs.data, recs.size, in, threads, counts, head, tail);
  if (failed) readFailed(1, in);
}

// Words of one record of a background file, counted piece by piece.
struct BackgroundCount {
  ForwardWords words{};
  int64_t before = 0;  // bases of the record so far, up to 3
  unsigned last = 0;
  MappedArray<uint8_t> codes;  // as many as the longest line
};

static void countPiece(BackgroundCount *bc, const char *text, size_t len) {
  reserveMore(&bc->codes, len);
  uint8_t *codes = bc->codes.data;
  if (!encodeForward(text, codes, (int64_t)len)) drawOthers(codes, (int64_t)len);
  countForward(codes, (int64_t)len, bc->before, &bc->last, &bc->words);
  bc->before = bc->before + (int64_t)len < 3 ? bc->before + (int64_t)len : 3;
}

void countBackground(FILE *f, int64_t *counts, const Input *in) {
  MappedArray<char> buf, early;  // early: text before the first header
  BackgroundCount bc;
  bool seenHeader = false, first = true, ended = false;
  size_t at = 0;
  while (!ended) {
    // The unfinished line moves to the front; a longer line doubles the block.
    if (at > 0) {
      memmove(buf.data, buf.data + at, buf.size - at);
      buf.size -= at;
      at = 0;
    }
    ended = fill(f, &buf);
    if (first) checkByteOrderMark(buf, 0, in);
    first = false;
    Line line;
    while (nextLine(buf.data, buf.size, &at, ended, &line)) {
      if (line.text[0] == '>') {
        seenHeader = true;
        early.size = 0;
        bc.before = 0;
      } else if (seenHeader) {
        countPiece(&bc, line.text, line.len);
      } else {
        reserveMore(&early, line.len);
        memcpy(early.data + early.size, line.text, line.len);
        early.size += line.len;
      }
    }
  }
  if (ferror(f)) readFailed(0, in);
  // Text without any header is counted all the same.
  if (!seenHeader) countPiece(&bc, early.data, early.size);
  addBothStrands(bc.words, counts);
}
