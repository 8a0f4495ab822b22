/*
 * Grows and releases anonymous private mappings, counting capacity in elements and turning it into
 * bytes only for the system calls.
 */
#include "mapping.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

#include "fatal.h"

void growMapping(void **data, size_t *cap, size_t needed, size_t elementBytes, size_t most) {
  size_t grown = *cap ? *cap : std::max(((size_t)1 << 17) / elementBytes, (size_t)1);
  while (grown < needed) {
    // Stopping here keeps both the doubling and the later byte product from wrapping.
    if (grown > SIZE_MAX / 4 / elementBytes) exitOutOfMemory();
    grown *= 2;
  }
  // With needed 40000, grown 65536 and most 50000, this gives 50000.
  grown = std::max(needed, std::min(grown, most));
  void *p = *data ? mremap(*data, *cap * elementBytes, grown * elementBytes, MREMAP_MAYMOVE)
                  : mmap(nullptr, grown * elementBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) exitOutOfMemory();
  *data = p;
  *cap = grown;
}

void unmapBytes(void *data, size_t bytes) {
  if (data) munmap(data, bytes);
}
