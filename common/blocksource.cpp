#include "blocksource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <new>
#include <unistd.h>

#include "fatal.h"

// ISA-L's inflater, not zlib's: it inflates the same streams two to three
// times as fast, which matters when a genome's worth of gzip is read.

void InflateDeleter::operator()(inflate_state *z) const { delete z; }

static const size_t kInBlock = 1 << 18;

void openBlockSource(BlockSource &s, int fd) {
  s = BlockSource();
  s.fd = fd;
}

static ssize_t readSome(BlockSource &s, unsigned char *buf, size_t cap) {
  for (;;) {
    ssize_t got = read(s.fd, buf, cap);
    if (got >= 0) {
      s.rawBytes += (uint64_t)got;
      return got;
    }
    if (errno != EINTR) return -1;
  }
}

// bgzip's end-of-file block: an empty member that every bgzip writer puts last.
static const unsigned char kBgzfEnd[28] = {0x1f, 0x8b, 8, 4, 0, 0, 0, 0, 0, 0xff, 6, 0, 'B', 'C',
                                           2, 0, 0x1b, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Keeps the last 28 compressed bytes seen.
static void keepTail(BlockSource &s, const unsigned char *p, size_t n) {
  const size_t k = sizeof s.tail;
  if (n >= k) {
    memcpy(s.tail, p + n - k, k);
    s.tailFill = k;
    return;
  }
  size_t keep = std::min(s.tailFill, k - n);
  memmove(s.tail, s.tail + s.tailFill - keep, keep);
  memcpy(s.tail + keep, p, n);
  s.tailFill = keep + n;
}

// A gzip header with an extra field whose first subfield is bgzip's BC.
static bool isBgzfHeader(const unsigned char *p, size_t n) {
  return n >= 16 && p[2] == 8 && (p[3] & 4) && p[12] == 'B' && p[13] == 'C' && p[14] == 2 && p[15] == 0;
}

// A member starts at z->next_in: whether it is a bgzip block is noted (a
// header split between two reads is taken as plain gzip).
static void startMember(BlockSource &s) {
  inflate_state *z = s.z.get();
  s.bgzfMember = isBgzfHeader(z->next_in, z->avail_in);
  uint8_t *next = z->next_in;
  uint32_t avail = z->avail_in;
  isal_inflate_reset(z);
  z->crc_flag = ISAL_GZIP;  // parse the header, check the trailer's CRC and length
  z->next_in = next;
  z->avail_in = avail;
}

static ssize_t corrupt() {
  errno = EIO;
  return -1;
}

// Moves the first got bytes (already in buf) into the compressed buffer.
static void switchToGzip(BlockSource &s, const unsigned char *buf, size_t got) {
  s.gzip = true;
  keepTail(s, buf, got);
  s.in.resize(kInBlock > got ? kInBlock : got);
  memcpy(s.in.data(), buf, got);
  s.z.reset(new inflate_state);
  isal_inflate_init(s.z.get());
  s.z->next_in = s.in.data();
  s.z->avail_in = (uint32_t)got;
  startMember(s);
}

// Gives the inflater more compressed input once it has used all it had;
// false on a failed read.
static bool refill(BlockSource &s, inflate_state *z) {
  if (z->avail_in != 0 || s.inEof) return true;
  ssize_t got = readSome(s, s.in.data(), s.in.size());
  if (got < 0) return false;
  if (got == 0) s.inEof = true;
  keepTail(s, s.in.data(), (size_t)got);
  z->next_in = s.in.data();
  z->avail_in = (uint32_t)got;
  return true;
}

static ssize_t readGzip(BlockSource &s, unsigned char *buf, size_t cap) {
  inflate_state *z = s.z.get();
  if (cap > UINT32_MAX) cap = UINT32_MAX;
  for (;;) {
    if (!refill(s, z)) return -1;
    z->next_out = buf;
    z->avail_out = (uint32_t)cap;
    int rc = isal_inflate(z);
    if (rc < 0 || rc == ISAL_NEED_DICT) return corrupt();
    size_t made = cap - z->avail_out;
    if (z->block_state == ISAL_BLOCK_FINISH) {
      // End of a member: another one may follow; anything else is not gzip.
      if (!refill(s, z)) return -1;
      if (z->avail_in == 0) {
        if (s.bgzfMember && (s.tailFill != sizeof kBgzfEnd || memcmp(s.tail, kBgzfEnd, sizeof kBgzfEnd) != 0))
          return corrupt();  // cut at a block boundary
        s.ended = true;
        return (ssize_t)made;
      }
      startMember(s);
    } else if (made == 0 && z->avail_in == 0 && s.inEof) {
      return corrupt();  // cut short
    }
    if (made > 0) return (ssize_t)made;
  }
}

ssize_t readBlock(BlockSource &s, unsigned char *buf, size_t cap) {
  if (s.ended) return 0;
  if (s.gzip) return readGzip(s, buf, cap);
  if (s.started) {
    ssize_t got = readSome(s, buf, cap);
    if (got == 0) s.ended = true;
    return got;
  }
  // The first block, read straight into buf: plain text costs no copy.
  s.started = true;
  size_t got = 0;
  for (;;) {
    ssize_t n = readSome(s, buf + got, cap - got);
    if (n < 0) return -1;
    got += (size_t)n;
    // A pipe may hand over a single byte first; two are needed to decide.
    if (n == 0 || got >= 2 || buf[0] != 0x1f) break;
  }
  if (got >= 2 && buf[0] == 0x1f && buf[1] == 0x8b) {
    switchToGzip(s, buf, got);
    return readGzip(s, buf, cap);
  }
  if (got == 0) s.ended = true;
  return (ssize_t)got;
}

namespace {
// A stream's source, on a list of the open ones: glibc keeps the cookie where
// leak checkers do not look, and a stream left open at exit (a repeated -i,
// a fatal error) is not a leak.
struct StreamSource {
  BlockSource src;
  std::vector<char> buffer;  // the stream's buffer, freed with the source at close
  StreamSource *prev = nullptr, *next = nullptr;
};
}  // namespace

static StreamSource *openStreams = nullptr;
static const size_t kStreamBuffer = (size_t)1 << 20;

// Called from inside stdio (C code): no exception may leave it. A gzip
// file's first read allocates the inflater; when that fails the run ends
// here, as every failed allocation ends it. The streams are read on the
// thread that runs the program, never in a task of parallelFor.
static ssize_t cookieRead(void *cookie, char *buf, size_t size) {
  try {
    return readBlock(static_cast<StreamSource *>(cookie)->src,
                     reinterpret_cast<unsigned char *>(buf), size);
  } catch (const std::bad_alloc &) {
    exitOutOfMemory();
  }
}

static void unlist(StreamSource *s) {
  if (s->prev) s->prev->next = s->next;
  else openStreams = s->next;
  if (s->next) s->next->prev = s->prev;
  delete s;
}

static int cookieClose(void *cookie) {
  StreamSource *s = static_cast<StreamSource *>(cookie);
  int rc = close(s->src.fd);
  unlist(s);
  return rc;
}

FILE *openBlockStream(const char *name) {
  struct stat st;
  return openBlockStream(name, &st);
}

int openInputFile(const char *name) {
  return strcmp(name, "-") == 0 ? dup(STDIN_FILENO) : open(name, O_RDONLY);
}

FILE *openBlockStream(const char *name, struct stat *opened) {
  int fd = openInputFile(name);
  if (fd < 0) return nullptr;
  if (fstat(fd, opened) != 0) *opened = {};
  StreamSource *s = new StreamSource;
  openBlockSource(s->src, fd);
  s->next = openStreams;
  if (openStreams) openStreams->prev = s;
  openStreams = s;
  cookie_io_functions_t io = {cookieRead, nullptr, nullptr, cookieClose};
  FILE *f = fopencookie(s, "r", io);
  if (!f) {  // only when its FILE cannot be allocated
    close(fd);
    unlist(s);
    outOfMemory();
  }
  // A stream of this kind reads through its buffer, 8 KiB by default,
  // however much the reader asks for at once: a larger one of its own (glibc
  // takes a size only with the buffer) makes a read a whole block.
  s->buffer.resize(kStreamBuffer);
  setvbuf(f, s->buffer.data(), _IOFBF, kStreamBuffer);
  return f;
}

ssize_t preadFull(int fd, void *buf, size_t n, uint64_t at) {
  char *to = static_cast<char *>(buf);
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, to + got, n - got, (off_t)(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += (size_t)r;
  }
  return (ssize_t)got;
}
