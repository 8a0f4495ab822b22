// Input read in large blocks, plain or gzip-compressed: a file is taken as
// gzip when its first two bytes are 1f 8b, whatever its name. Concatenated
// gzip members are read one after the other, as gzip -d does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

struct inflate_state;
struct InflateDeleter {
  void operator()(inflate_state *z) const;
};

struct BlockSource {
  int fd = -1;
  bool started = false;    // the first bytes have been looked at
  bool gzip = false;
  bool ended = false;      // the last byte has been handed out
  uint64_t rawBytes = 0;   // bytes read from fd so far (compressed bytes for gzip)
  // gzip only: compressed bytes waiting for the inflater.
  std::vector<unsigned char> in;
  bool inEof = false;
  std::unique_ptr<inflate_state, InflateDeleter> z;
  bool bgzfMember = false;      // the member being read is a bgzip block
  unsigned char tail[28] = {};  // the last compressed bytes read (bgzip's end block is 28)
  size_t tailFill = 0;
};

// Starts reading fd (not closed here). Nothing is read yet.
void openBlockSource(BlockSource &s, int fd);

// Fills buf with up to cap bytes (at least 2, to tell gzip) of the plain text. Returns how many
// (0 at the end), or -1 on a failed read or on gzip data that is corrupt or
// cut short, a bgzip file without its end block included (errno is EIO for
// the latter two). The first read of a gzip
// file allocates the inflater (with new: see outOfMemory in fatal.h).
ssize_t readBlock(BlockSource &s, unsigned char *buf, size_t cap);

// Opens a sequence file for reading: the name "-" is standard input (a
// descriptor of its own, so closing it leaves standard input open). -1 when
// open fails.
int openInputFile(const char *name);

// Opens a file for reading line by line (getline, fgets) through a
// BlockSource: gzip is inflated, a failed read or corrupt data sets the
// stream's error flag. fclose closes the file. "-" is standard input. Null
// when open fails; outOfMemory() when the stream cannot be allocated. A read
// that cannot allocate the inflater ends the run with errorExit("Out of
// memory.").
FILE *openBlockStream(const char *name);

// The same, and fills *opened with what fstat says of the file opened (for
// telling whether two names are one file).
FILE *openBlockStream(const char *name, struct stat *opened);

// Reads n bytes at offset `at` of fd, retrying short reads and EINTR: the
// bytes read (fewer at the end of the file), or -1 on a read error.
ssize_t preadFull(int fd, void *buf, size_t n, uint64_t at);
