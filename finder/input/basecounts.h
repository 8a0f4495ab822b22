// The A, C, G, T counts of a plain FASTA text, read in pieces on threads:
// the fast first pass of scan mode, for a text where they are sure to be
// those of the streamed reading. The pieces are read with pread, never
// mapped, so a file that shrinks meanwhile is a failed read, not a crash.
#pragma once
#include <cstddef>
#include <cstdint>

enum class BaseCountResult {
  kCounted,
  kNotPlain,    // the streamed reading must decide (see countPlainText)
  kReadFailed,  // a read failed, or the file ended before its size
};

// Counts A, C, G, T in either case on every line after the first header
// that is not a header itself. kNotPlain for a text the streamed reading
// reads otherwise or refuses: one with a NUL (which ends a line early), a
// byte-order mark, gzip data, a tab or digit in a sequence line or before
// the first header, or no header at all.
BaseCountResult countPlainText(const char *text, size_t size, int threads, int64_t *counts);

// The same for size bytes of a regular file, read with pread.
BaseCountResult countPlainFile(int fd, uint64_t size, int threads, int64_t *counts);
