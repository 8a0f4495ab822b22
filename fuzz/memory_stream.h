// The fuzzers' input as a stream.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A stream holding the bytes as they are, NULs included (buf keeps them: a
// copy, as fmemopen wants a writable, non-empty buffer). Empty bytes read as
// an empty file.
inline FILE *memoryStream(std::vector<char> &buf, const char *data, size_t size) {
  buf.assign(data, data + size);
  buf.push_back('\0');
  FILE *f = fmemopen(buf.data(), size ? size : 1, "r");
  if (!f) abort();
  if (size == 0) fgetc(f);  // at the end, like an empty file
  return f;
}

inline FILE *memoryStream(std::vector<char> &buf, const std::string &bytes) {
  return memoryStream(buf, bytes.data(), bytes.size());
}
