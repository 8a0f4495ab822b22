// A plain reading of a Tolvex sequence file, line by line and one record
// after the other, against which the tests and the fuzzer hold the fast
// reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "encoding.h"

struct PlainRecord {
  std::string name, text;
};

// Lines end at '\n', a NUL ends the text of its line, the end of a line is
// trimmed, blank lines are skipped. Text before the first header is dropped
// when a header follows, a header at the end makes no record; text without
// any header is dropped for the input file and is one record for a
// background file.
inline std::vector<PlainRecord> plainRead(const std::string &bytes, bool isInput) {
  std::vector<PlainRecord> recs;
  bool seen = false;
  PlainRecord rec;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t nl = bytes.find('\n', at);
    size_t end = nl == std::string::npos ? bytes.size() : nl;
    std::string line = bytes.substr(at, end - at).c_str();
    at = end + 1;
    while (!line.empty() && isTrimByte((unsigned char)line.back())) line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      if (seen) recs.push_back(rec);
      seen = true;
      rec = {line, ""};
    } else {
      rec.text += line;
    }
  }
  if (!rec.text.empty() && (seen || !isInput)) recs.push_back(rec);
  return recs;
}

// The number of the first line (from 1, blank lines included) that is not
// a header and whose text (up to a NUL, trimmed) holds a tab or a digit; 0
// when there is none.
inline uint64_t plainBadLine(const std::string &bytes) {
  uint64_t number = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t nl = bytes.find('\n', at);
    size_t end = nl == std::string::npos ? bytes.size() : nl;
    std::string line = bytes.substr(at, end - at).c_str();
    at = end + 1;
    number++;
    while (!line.empty() && isTrimByte((unsigned char)line.back())) line.pop_back();
    if (!line.empty() && line[0] != '>' && line.find_first_of("\t0123456789") != std::string::npos) return number;
  }
  return 0;
}

// Encodes and counts the records one after the other as the reader's
// contract says (seqatoi forward, countSeq, seqatoi reverse complement,
// countSeq), drawing from idum as it stands; adds to counts and returns the
// forward codes of each record.
inline std::vector<std::vector<uint8_t>> plainEncode(std::vector<PlainRecord> recs, int64_t *counts) {
  std::vector<std::vector<uint8_t>> fwd;
  for (PlainRecord &r : recs) {
    int64_t n = (int64_t)r.text.size();
    std::vector<uint8_t> f((size_t)n), rev((size_t)n);
    seqatoi(&r.text[0], f.data(), n, 1);
    countSeq(f.data(), n, counts);
    seqatoi(&r.text[0], rev.data(), n, 2);
    countSeq(rev.data(), n, counts);
    fwd.push_back(f);
  }
  return fwd;
}
