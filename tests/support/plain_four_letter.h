// A plain reading of Vardel's four-letter mode, line by line, each sequence
// encoded and counted by the shared four-letter encoder (idum seeded by the
// caller), against which the tests and the fuzzer hold the fast readers.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encoding.h"
#include "reader.h"

// The text of a line as the reading keeps it: its end trimmed.
inline std::string plainTrimmed(const std::string &s) {
  std::vector<char> buf(s.begin(), s.end());
  buf.push_back('\0');
  int n = mystrlen(buf.data());
  return std::string(buf.data(), (size_t)n);
}

// Lines end at '\n'; a NUL ends the text of its line. A line is classified
// by its first character: a header, a sequence line when it starts with a
// base (in ordinary FASTA a record's lines make one sequence, counted when
// it starts with a base), anything else ignored. Fills counts[kMarkovCells];
// returns "" or the format error's message.
inline std::string plainFourLetterRead(const char *data, size_t size, bool ordinary, int64_t *counts) {
  auto isBase = [](char c) { return kBaseCode.code[(unsigned char)c] != 4; };
  memset(counts, 0, sizeof(int64_t) * kMarkovCells);
  bool pending = false, inRecord = false;
  std::string record;
  auto flush = [&]() {
    if (!record.empty() && isBase(record[0])) countLine4(&record[0], (int64_t)record.size(), counts);
    record.clear();
  };
  size_t at = 0;
  while (at < size) {
    const char *nl = (const char *)memchr(data + at, '\n', size - at);
    size_t end = nl ? (size_t)(nl - data) : size;
    std::string line(data + at, end - at);
    at = end + 1;
    line = line.c_str();
    if (!line.empty() && line[0] == '>') {
      if (ordinary) {
        flush();
        inRecord = true;
      } else if (pending) {
        return "Input not in FASTA format.";
      }
      pending = true;
    } else if (ordinary && inRecord) {
      record += plainTrimmed(line);
    } else if (!line.empty() && isBase(line[0])) {
      if (ordinary || !pending) return "Input not in FASTA format.";
      pending = false;
      std::string text = plainTrimmed(line);
      countLine4(&text[0], (int64_t)text.size(), counts);
    }
  }
  flush();
  return "";
}
