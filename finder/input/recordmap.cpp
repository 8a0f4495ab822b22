#include "recordmap.h"

#include <cstdint>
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
const size_t kRecordGuardBytes = 64;
#else
const size_t kRecordGuardBytes = 0;
#endif

#include "fatal.h"

namespace {
struct Mapping {
  void *base;
  size_t bytes;
};
std::vector<Mapping> recordMappings;
}  // namespace

char *mapRecords(size_t bytes) {
  const size_t kHuge = (size_t)2 << 20;
  if (bytes == 0) return nullptr;
  if (bytes > SIZE_MAX - 2 * kHuge) exitOutOfMemory();
  size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
  // Mapped a huge page longer, the start moved up to a huge-page boundary
  // and the ends given back.
  char *raw = static_cast<char *>(mmap(nullptr, whole + kHuge, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (raw == MAP_FAILED) exitOutOfMemory();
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

void poisonGap(char *from, char *to) {
#ifdef TOLVEX_ASAN
  ASAN_POISON_MEMORY_REGION(from, (size_t)(to - from));
#else
  (void)from;
  (void)to;
#endif
}
