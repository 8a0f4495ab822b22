// Large arrays mapped directly from the system, not taken from malloc:
// freeing a large malloc block raises malloc's threshold for mapping later
// ones, and later work would then keep more memory. A grown mapping moves
// without a copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename T>
struct MappedArray {
  static_assert(std::is_trivially_copyable<T>::value, "moved as bytes");
  T *data = nullptr;
  size_t size = 0, cap = 0;
  MappedArray() = default;
  MappedArray(const MappedArray &) = delete;
  MappedArray &operator=(const MappedArray &) = delete;
  ~MappedArray();
};

// Grows a mapping of *cap elements of elementBytes each to hold `needed`,
// doubling from 128 KiB but not past `most` elements (unless needed is
// more); ends the run through errorExit ("Out of memory.") when it cannot.
void growMapping(void **data, size_t *cap, size_t needed, size_t elementBytes, size_t most = SIZE_MAX);
void unmapBytes(void *data, size_t bytes);

template <typename T>
MappedArray<T>::~MappedArray() {
  unmapBytes(data, cap * sizeof(T));
}

// Makes room for `more` values past a->size, growing the mapping to at
// most `most` values where that is room enough.
template <typename T>
void reserveMore(MappedArray<T> *a, size_t more, size_t most = SIZE_MAX) {
  if (a->size + more <= a->cap) return;
  void *p = a->data;
  growMapping(&p, &a->cap, a->size + more, sizeof(T), most);
  a->data = static_cast<T *>(p);
}
