#include "fastaread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TOLVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVEX_ASAN 1
#endif
#endif
#ifdef TOLVEX_ASAN
#include <sanitizer/asan_interface.h>
#endif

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

enum Made : uint8_t { kDone, kDrawsPending };

// Reverse strand and counts of a record whose forward codes are all bases.
static void finishSeq(Seq *s, ForwardWords *w) {
  reverseComplement(s->fwd, s->rev, s->len);
  unsigned last = 0;
  countForward(s->fwd, s->len, 0, &last, w);
}

// One record's block: the record, both strands' window scores (16 bytes a
// base), both strands' codes (2 bytes a base), the seed flags of a top
// sequence and the name: the bytes in use.
static size_t usedBytes(const RecordText &r, bool top, int width) {
  size_t nWin = (size_t)windowCount((int)r.len, width);
  return sizeof(Seq) + 2 * nWin * sizeof(double) + 2 * r.len + (top ? 2 * nWin : 0) +
         r.nameLen + 1;
}

// Under AddressSanitizer a gap follows each block, poisoned as the ends of a
// block of its own would be, so that reading past a record is still caught.
#ifdef TOLVEX_ASAN
static const size_t kGuardBytes = 64;
#else
static const size_t kGuardBytes = 0;
#endif

// The block's place in the mapping: whole multiples of 16 bytes, so that
// the next block's record and doubles keep their alignment.
static size_t blockBytes(const RecordText &r, bool top, int width) {
  return (usedBytes(r, top, width) + kGuardBytes + 15) / 16 * 16;
}

// Lays the record out in its zeroed block. Runs on workers.
static Made createSeq(const RecordText &r, bool top, int width, char *block, ForwardWords *w) {
  static_assert(sizeof(Seq) % alignof(double) == 0, "window scores follow the record");
  int len = (int)r.len;
  int nWin = windowCount(len, width);
  size_t bgBytes = 2 * (size_t)nWin * sizeof(double);
  size_t codeBytes = 2 * r.len;
  size_t flagBytes = top ? 2 * (size_t)nWin : 0;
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
  if (!encodeForward(r.text, s->fwd, len)) return kDrawsPending;
  finishSeq(s, w);
  return kDone;
}

// The records of every reading, one mapping a reading, kept until
// freeSeqs. One mapping instead of an allocation per record; on 2 MB
// pages where the system has them, so that the first touches of the
// records' memory (on one thread a tenth of a run on many short records)
// are 512 times fewer.
namespace {
struct Mapping {
  void *base;
  size_t bytes;
};
std::vector<Mapping> recordMappings;
}  // namespace

static char *mapRecords(size_t bytes) {
  const size_t kHuge = (size_t)2 << 20;
  if (bytes == 0) return nullptr;
  if (bytes > SIZE_MAX - 2 * kHuge) errorExit("Out of memory.");
  size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
  // Mapped a huge page longer, the start moved up to a huge-page boundary
  // and the ends given back.
  char *raw = static_cast<char *>(mmap(nullptr, whole + kHuge, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (raw == MAP_FAILED) errorExit("Out of memory.");
  char *base = reinterpret_cast<char *>(((uintptr_t)raw + kHuge - 1) & ~(uintptr_t)(kHuge - 1));
  if (base > raw) munmap(raw, (size_t)(base - raw));
  munmap(base + whole, (size_t)(raw + kHuge - base));
#ifdef MADV_HUGEPAGE
  madvise(base, whole, MADV_HUGEPAGE);  // only a hint: small pages do as well
#endif
  recordMappings.push_back({base, whole});
  return base;
}

static bool inMapping(const Mapping &m, const Seq *s) {
  const char *p = reinterpret_cast<const char *>(s), *base = static_cast<const char *>(m.base);
  return p >= base && p < base + m.bytes;
}

void freeSeqs(Seq *head) {
  // A reading's records follow one another in the list.
  while (head) {
    size_t i = 0;
    while (i < recordMappings.size() && !inMapping(recordMappings[i], head)) i++;
    if (i == recordMappings.size()) {  // made elsewhere: not ours to free
      head = head->next;
      continue;
    }
    Mapping m = recordMappings[i];
    while (head && inMapping(m, head)) head = head->next;
#ifdef TOLVEX_ASAN
    ASAN_UNPOISON_MEMORY_REGION(m.base, m.bytes);
#endif
    munmap(m.base, m.bytes);
    recordMappings.erase(recordMappings.begin() + (std::ptrdiff_t)i);
  }
}

// Chunks of consecutive records, several a thread and of about equal cost (a
// record costs its bases and a little more), so that uneven records still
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
  size_t at;  // offset of its block in the reading's mapping
  Made state;
};

void buildSeqs(const RecordText *recs, size_t n, Input *in, int threads, int64_t *counts,
               Seq **head, Seq **tail, const RecordLimits &limits) {
  // The flags go to the first sequences by the -t value as given; it is
  // clipped only after the whole file is read.
  int64_t before = in->seqNum, topSeq = in->topSeq;
  int width = in->width;
  auto isTop = [&](size_t k) { return before + (int64_t)k < topSeq; };
  MappedArray<Built> built;
  reserveMore(&built, n);
  built.size = n;
  Built *b = built.data;
  // Each record's place, and the first failure in file order: a serial
  // reading would have stopped there.
  size_t total = 0;
  for (size_t k = 0; k < n; k++) {
    if (recs[k].len > (uint64_t)limits.maxLen) errorExit("Input sequence too long.");
    size_t bytes = blockBytes(recs[k], isTop(k), width);
    if (bytes > limits.maxBlock) errorExit("Out of memory.");
    b[k] = {total, kDone};
    total += bytes;
  }
  char *blocks = mapRecords(total);
  auto seqOf = [&](size_t k) { return reinterpret_cast<Seq *>(blocks + b[k].at); };
#ifdef TOLVEX_ASAN
  for (size_t k = 0; k < n; k++) {
    size_t used = usedBytes(recs[k], isTop(k), width);
    size_t end = k + 1 < n ? b[k + 1].at : total;
    ASAN_POISON_MEMORY_REGION(blocks + b[k].at + used, end - b[k].at - used);
  }
#endif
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
        b[k].state = createSeq(recs[k], isTop(k), width, blocks + b[k].at, &w);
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
