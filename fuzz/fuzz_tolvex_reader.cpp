// Tolvex's FASTA reader on arbitrary bytes, through readInputFiles: as the
// input file (-i) or as the background sequence file (-b, with a small fixed
// input). The first byte picks the path, the width and the -t value. The
// records read must be those of a plain line-by-line reading of the same
// bytes (names, lengths, both strands agreeing), or the run must stop with
// the message such a reading predicts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "input.h"
#include "options.h"

struct Record {
  std::string name;
  size_t len;
};

// Lines end at '\n', a NUL ends the text of its line, the end of a line is
// trimmed; text before the first header is dropped, a header at the end
// makes no record, and (input file) text without any header is dropped.
static std::vector<Record> referenceRead(const std::string &bytes, bool isInput, size_t *bases) {
  std::vector<Record> recs;
  bool seen = false;
  std::string header;
  size_t text = 0, at = 0;
  *bases = 0;
  while (at < bytes.size()) {
    size_t nl = bytes.find('\n', at);
    size_t end = nl == std::string::npos ? bytes.size() : nl;
    std::string line = bytes.substr(at, end - at).c_str();
    at = end + 1;
    while (!line.empty() && isTrimByte((unsigned char)line.back())) line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      if (seen) recs.push_back({header, text}), *bases += text;
      seen = true;
      header = line;
      text = 0;
    } else {
      text += line.size();
    }
  }
  if (text > 0 && (seen || !isInput)) recs.push_back({header, text}), *bases += text;
  return recs;
}

static const char kFixedInput[] = ">fixed\nACGTTGCAAC\n";
static FILE *sink;

// A stream holding the bytes as they are, NULs included.
static FILE *memoryStream(std::vector<char> &buf, const std::string &bytes) {
  buf.assign(bytes.begin(), bytes.end());
  buf.push_back('\0');
  FILE *f = fmemopen(buf.data(), bytes.empty() ? 1 : bytes.size(), "r");
  if (!f) abort();
  if (bytes.empty()) fgetc(f);  // at the end, like an empty file
  return f;
}

static void resetRun() {
  freeSeqs(seqs);
  seqs = nullptr;
  for (FILE *f : {input.seqFile, input.bgSeqFile, input.bgFreqFile})
    if (f) fclose(f);
  memset(&input, 0, sizeof input);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  sink = fopen("/dev/null", "w");
  if (!sink) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  bool background = data[0] & 1;
  int width = 4 + (data[0] >> 1) % 22;
  int topSeq = 1 + (data[0] >> 6);
  std::string bytes((const char *)data + 1, size - 1);

  resetRun();
  input.width = width;
  input.topSeq = topSeq;
  input.mtfCand = 30;
  input.reportNum = 5;
  input.refineIter = 10;
  input.local = 1;
  input.out = sink;
  input.seqFileName = "in.fa";
  input.bgSeqFileName = "bg.fa";
  idum = 1;  // the same random bases every run
  std::vector<char> inBuf, bgBuf;
  input.seqFile = memoryStream(inBuf, background ? std::string(kFixedInput) : bytes);
  if (background) input.bgSeqFile = memoryStream(bgBuf, bytes);

  size_t bases;
  std::vector<Record> want = referenceRead(background ? std::string(kFixedInput) : bytes, true, &bases);
  std::string wantError;
  if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0)
    wantError = background ? "Background sequence file bg.fa begins with a byte-order mark."
                           : "Input sequence file in.fa begins with a byte-order mark.";
  else if (bases == 0)
    wantError = "No sequences in input sequence file.";
  else if (background) {
    size_t bgBases;
    referenceRead(bytes, false, &bgBases);
    if (bgBases == 0) wantError = "No bases in background sequence file.";
  }

  std::string gotError;
  try {
    readInputFiles(&input, bglog, &seqs);
  } catch (const FatalError &e) {
    gotError = e.what();
  }
  if (gotError != wantError) abort();
  if (wantError.empty() || wantError[0] == 'N') {
    size_t k = 0;
    for (Seq *s = seqs; s; s = s->next, k++) {
      if (k >= want.size() || s->name != want[k].name || (size_t)s->len != want[k].len) abort();
      if ((s->fwdUsed != nullptr) != ((int)k < topSeq)) abort();
      for (int j = 0; j < s->len; j++)
        if (s->fwd[j] > 3 || s->rev[s->len - 1 - j] != 3 - s->fwd[j]) abort();
    }
    if (k != want.size() || input.seqNum != (int)k) abort();
  }
  if (wantError.empty()) {
    if (!(input.topSeq <= input.confirmSeq && input.confirmSeq <= input.seqNum)) abort();
    if (input.bgOrder < 0 || input.bgOrder > 3 || input.minMatch < 0) abort();
  }
  resetRun();
  return 0;
}
