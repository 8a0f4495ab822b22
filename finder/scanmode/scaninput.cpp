/*
 * Hands a pass over the input a descriptor to read, from a file opened by name, or from windows or
 * standard input copied into a file of their own.
 */
#include "scaninput.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>  // memfd_create
#include <unistd.h>

#include "fatal.h"
#include "blocksource.h"
#include "scantable.h"

int openScanInput(const Input *in, const InputFiles &files) {
  if (files.seqText) {  // made in memory (--peaks): a file in memory to read
    int fd = memfd_create("tolvex-windows", 0);
    if (fd < 0) outOfMemory();
    for (size_t at = 0; at < files.seqTextLen;) {
      ssize_t n = write(fd, files.seqText + at, files.seqTextLen - at);
      if (n <= 0) outOfMemory();
      at += (size_t)n;
    }
    // The writes left the offset at the end, where a reader would find nothing.
    lseek(fd, 0, SEEK_SET);
    return fd;
  }
  int fd = openInputFile(in->seqFileName);
  if (fd < 0) errorExit("Can't open input sequence file.");
  return fd;
}

int spoolStandardInput() {
  FILE *f = openRowFile();
  // The duplicate keeps the unnamed file open when fclose closes the stream's own descriptor.
  int fd = dup(fileno(f));
  fclose(f);
  char buf[1 << 16];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) errorExit("Can't read input sequence file -: %s.", strerror(errno));
    for (ssize_t at = 0; at < n;) {
      ssize_t w = write(fd, buf + at, (size_t)(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) errorExit("Write error: standard input could not be kept in a temporary file.");
      at += w;
    }
  }
  // The offset stands at the end here; scanMotifBatch seeks to 0 before it reads.
  return fd;
}
