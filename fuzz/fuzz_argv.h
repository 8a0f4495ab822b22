// Command lines for the option-parser fuzz targets: the input's NUL bytes
// separate the arguments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The arguments after the program name, or false for inputs the targets
// skip: a '/' (which could name files outside the scratch directory) or more
// than 15 arguments.
inline bool argsFromBytes(const uint8_t *data, size_t size, const char *program,
                          std::vector<std::string> &pieces) {
  for (size_t i = 0; i < size; i++)
    if (data[i] == '/') return false;
  pieces.assign(1, program);
  std::string cur;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0) {
      pieces.push_back(cur);
      cur.clear();
    } else {
      cur += (char)data[i];
    }
  }
  if (size > 0) pieces.push_back(cur);
  return pieces.size() <= 16;
}
