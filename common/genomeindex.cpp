#include "genomeindex.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <htslib/bgzf.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "blocksource.h"

bool indexIsOlder(const char *genome, const char *index) {
  struct stat g, i;
  if (stat(genome, &g) != 0 || stat(index, &i) != 0) return false;
  return i.st_mtime < g.st_mtime;
}

namespace {

struct FaiEntry {
  std::string name;
  uint64_t len, offset, lineBases, lineWidth;
};

// A whole decimal number that takes the whole field.
bool number(const std::string &t, uint64_t *v) {
  if (t.empty() || t.size() > 19) return false;
  uint64_t x = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + (uint64_t)(c - '0');
  }
  *v = x;
  return true;
}

// The entries of a .fai file (five tab-separated fields a line; a FASTQ
// index's sixth is not expected here).
bool readFai(const char *path, std::vector<FaiEntry> *out) {
  FILE *f = fopen(path, "r");
  if (!f) return false;
  char *line = nullptr;
  size_t cap = 0;
  ssize_t n;
  bool ok = true;
  while (ok && (n = getline(&line, &cap, f)) >= 0) {
    std::string s(line, (size_t)n);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    std::vector<std::string> field;
    for (size_t at = 0;;) {
      size_t tab = s.find('\t', at);
      field.push_back(s.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    FaiEntry e;
    ok = field.size() == 5 && !field[0].empty() && number(field[1], &e.len) && number(field[2], &e.offset) &&
         number(field[3], &e.lineBases) && number(field[4], &e.lineWidth) &&
         (e.len == 0 || (e.lineBases > 0 && e.lineWidth >= e.lineBases)) && e.len < ((uint64_t)1 << 50);
    e.name = field[0];
    out->push_back(e);
  }
  ok = ok && !ferror(f);
  free(line);
  fclose(f);
  return ok;
}

// The genome's uncompressed bytes by offset: pread on a plain file, HTSlib's
// BGZF with its .gzi on a bgzip one. HTSlib must never be asked for an
// offset past the end (it stops the process on that), so a bgzip file's
// length is worked out first, from its last indexed block.
struct Bytes {
  int fd = -1;
  BGZF *z = nullptr;
  uint64_t size = 0;  // bgzip: the uncompressed length
  ~Bytes() {
    if (fd >= 0) close(fd);
    if (z) bgzf_close(z);
  }
  // Up to n bytes at `at`; fewer at the end of the file; -1 on failure.
  ssize_t read(uint64_t at, char *buf, size_t n) {
    if (z) {
      if (at >= size) return 0;
      if (n > size - at) n = (size_t)(size - at);
      if (bgzf_useek(z, (off_t)at, SEEK_SET) < 0) return -1;
      return readAll(buf, n);
    }
    return preadFull(fd, buf, n, at);
  }
  ssize_t readAll(char *buf, size_t n) {
    size_t got = 0;
    while (got < n) {
      ssize_t r = bgzf_read(z, buf + got, n - got);
      if (r < 0) return -1;
      if (r == 0) break;
      got += (size_t)r;
    }
    return (ssize_t)got;
  }
};

// The uncompressed offset of the last block a .gzi lists (0 for none): the
// file is a count, then pairs of compressed and uncompressed offsets, all
// 64-bit little-endian.
bool lastIndexedBlock(const char *gzi, uint64_t *at) {
  FILE *f = fopen(gzi, "rb");
  if (!f) return false;
  unsigned char b[8];
  auto word = [&](uint64_t *v) {
    if (fread(b, 1, 8, f) != 8) return false;
    *v = 0;
    for (int i = 7; i >= 0; i--) *v = *v << 8 | b[i];
    return true;
  };
  uint64_t n = 0, c = 0;
  bool ok = word(&n);
  *at = 0;
  if (ok && n > 0) ok = fseeko(f, (off_t)(8 + 16 * (n - 1)), SEEK_SET) == 0 && word(&c) && word(at);
  fclose(f);
  return ok;
}

bool open(Bytes *b, const char *genome, const char *gzi) {
  if (!gzi) {
    b->fd = ::open(genome, O_RDONLY | O_CLOEXEC);
    return b->fd >= 0;
  }
  uint64_t last;
  b->z = bgzf_open(genome, "r");
  if (!b->z || !lastIndexedBlock(gzi, &last) || bgzf_index_load(b->z, gzi, nullptr) != 0) return false;
  if (bgzf_useek(b->z, (off_t)last, SEEK_SET) < 0) return false;
  std::vector<char> buf(1 << 16);
  b->size = last;
  for (;;) {
    ssize_t r = b->readAll(buf.data(), buf.size());
    if (r < 0) return false;
    if (r == 0) break;
    b->size += (uint64_t)r;
  }
  return true;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Position of base k (0-based) of the entry.
uint64_t basePosition(const FaiEntry &e, uint64_t k) {
  return e.offset + k / e.lineBases * e.lineWidth + k % e.lineBases;
}

// The entry's header line ends just before its sequence and names it. The
// bytes before the sequence are read a little first (most headers are
// short), then up to 64 KiB; a longer header is left unchecked.
bool headerFits(Bytes &b, const FaiEntry &e) {
  if (e.offset < e.name.size() + 2) return false;
  for (uint64_t window : {(uint64_t)e.name.size() + 512, (uint64_t)65536}) {
    uint64_t from = e.offset > window ? e.offset - window : 0;
    std::vector<char> buf((size_t)(e.offset - from));
    if (b.read(from, buf.data(), buf.size()) != (ssize_t)buf.size() || buf.back() != '\n') return false;
    size_t end = buf.size() - 1;  // the header's line end
    if (end > 0 && buf[end - 1] == '\r') end--;
    size_t start = end;
    while (start > 0 && buf[start - 1] != '\n') start--;
    if (start == 0 && from > 0) continue;  // the header starts further back
    if (buf[start] != '>' || end - start - 1 < e.name.size()) return false;
    if (memcmp(&buf[start + 1], e.name.data(), e.name.size()) != 0) return false;
    size_t after = start + 1 + e.name.size();
    return after == end || buf[after] == ' ' || buf[after] == '\t';
  }
  return true;
}

// The entry's lines are where it says: its first line ends after lineBases
// bases (when it has more), its last base is a letter followed by a line end
// or the end of the file. Sets *next to the byte after that base.
bool sequenceFits(Bytes &b, const FaiEntry &e, uint64_t *next) {
  *next = e.offset;
  if (e.len == 0) return true;
  char c[2];
  ssize_t got = b.read(e.offset, c, 1);
  if (got != 1 || isLineEnd(c[0]) || c[0] == '>') return false;
  if (e.len > e.lineBases) {
    if (b.read(e.offset + e.lineBases, c, 1) != 1 || !isLineEnd(c[0])) return false;
  }
  uint64_t last = basePosition(e, e.len - 1);
  got = b.read(last, c, 2);
  if (got < 1 || isLineEnd(c[0]) || c[0] == '>' || (got == 2 && !isLineEnd(c[1]))) return false;
  *next = last + 1;
  return true;
}

// Only line ends and blanks from `at` to the end of the file.
bool onlyBlankAfter(Bytes &b, uint64_t at) {
  const size_t kMost = 65536;
  std::vector<char> buf(kMost + 1);
  ssize_t got = b.read(at, buf.data(), buf.size());
  if (got < 0 || (size_t)got > kMost) return false;
  for (ssize_t i = 0; i < got; i++)
    if (!isLineEnd(buf[(size_t)i]) && buf[(size_t)i] != ' ' && buf[(size_t)i] != '\t') return false;
  return true;
}

}  // namespace

bool indexFitsGenome(const char *genome, const char *fai, const char *gzi) {
  std::vector<FaiEntry> v;
  if (!readFai(fai, &v)) return false;
  Bytes b;
  if (!open(&b, genome, gzi)) return false;
  // The entry whose sequence ends last: only blank lines may follow it.
  size_t lastEntry = v.size();
  uint64_t lastEnd = 0;
  for (size_t k = 0; k < v.size(); k++)
    if (lastEntry == v.size() || v[k].offset > v[lastEntry].offset) lastEntry = k;
  // Entries spread over the index, the last always: an edit that moves a
  // sequence moves every later one, the last included.
  size_t most = gzi ? 1000 : 10000;
  size_t step = v.size() > most ? v.size() / most : 1;
  for (size_t k = 0; k < v.size(); k++) {
    if (k % step != 0 && k != lastEntry) continue;
    uint64_t next;
    if (!headerFits(b, v[k]) || !sequenceFits(b, v[k], &next)) return false;
    if (k == lastEntry) lastEnd = next;
  }
  return onlyBlankAfter(b, lastEnd);
}
