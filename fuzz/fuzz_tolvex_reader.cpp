// Tolvex's FASTA reader on arbitrary bytes, through readInputFiles on three
// threads: as the input file (-i) or as the background sequence file (-b,
// with a small fixed input). The first byte picks the path, the width and
// the -t value. The records read must be those of a plain line-by-line
// reading of the same bytes (names, forward codes with the bases drawn in
// file order, both strands agreeing) and the background model the one made
// from that reading's counts, or the run must stop with the message such a
// reading predicts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "markov.h"
#include "memory_stream.h"
#include "plain_fasta.h"
#include "readinput.h"
#include "recordmap.h"

static const char kFixedInput[] = ">fixed\nACGTTGCAAC\n";
static FILE *sink;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  sink = fopen("/dev/null", "w");
  if (!sink) abort();
  return 0;
}

// The message a line-by-line reading stops with, or "".
static std::string expectedError(const std::string &bytes, bool background, size_t bases, size_t bgBases) {
  const char *what = background ? "Background sequence file bg.fa" : "Input sequence file in.fa";
  if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0) return std::string(what) + " begins with a byte-order mark.";
  if (uint64_t line = plainBadLine(bytes))
    return std::string(what) + " line " + std::to_string(line) + " holds a tab or a digit: not a FASTA sequence.";
  if (bases == 0) return "No sequences in input sequence file.";
  if (background && bgBases == 0) return "No bases in background sequence file.";
  return "";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  bool background = data[0] & 1;
  int topSeq = 1 + (data[0] >> 6);
  std::string bytes((const char *)data + 1, size - 1);

  Input in{};
  in.width = 4 + (data[0] >> 1) % 22;
  in.topSeq = topSeq;
  in.mtfCand = 30;
  in.reportNum = 5;
  in.refineIter = 10;
  in.local = 1;
  in.seqFileName = "in.fa";
  in.bgSeqFileName = "bg.fa";
  idum = 1;  // the same random bases every run, and for the plain reading
  std::vector<char> inBuf, bgBuf;
  InputFiles files{};
  files.seqFile = memoryStream(inBuf, background ? std::string(kFixedInput) : bytes);
  if (background) files.bgSeqFile = memoryStream(bgBuf, bytes);

  std::vector<PlainRecord> want = plainRead(background ? std::string(kFixedInput) : bytes, true);
  std::vector<PlainRecord> bgWant = plainRead(bytes, false);
  size_t bases = 0, bgBases = 0;
  for (const PlainRecord &r : want) bases += r.text.size();
  for (const PlainRecord &r : bgWant) bgBases += r.text.size();
  std::string wantError = expectedError(bytes, background, bases, bgBases);
  // The same draws, serially: the input's records, then the background's.
  int64_t counts[kMarkovCells] = {};
  std::vector<std::vector<uint8_t>> wantFwd = plainEncode(want, counts);
  if (background) {
    memset(counts, 0, sizeof counts);
    plainEncode(bgWant, counts);
  }
  double wantBg[kMarkovCells] = {};
  int wantOrder = -1;
  calcSeqLog(wantBg, counts, &wantOrder);
  int32_t wantIdum = idum;
  idum = 1;

  double bg[kMarkovCells] = {};  // blocks above the order are left as they are
  Seq *head = nullptr;
  std::string gotError;
  try {
    readInputFiles(&in, &files, sink, bg, &head, 3);
  } catch (const FatalError &e) {
    gotError = e.what();
  }
  for (FILE *f : {files.seqFile, files.bgSeqFile, files.bgFreqFile})
    if (f) fclose(f);
  if (gotError != wantError) abort();
  // Records are checked wherever the input was read whole.
  bool inputRead = background || wantError.empty() || wantError[0] == 'N';
  if (inputRead) {
    size_t k = 0;
    for (Seq *s = head; s; s = s->next, k++) {
      if (k >= want.size() || s->name != want[k].name || (size_t)s->len != want[k].text.size()) abort();
      if ((s->fwdUsed != nullptr) != ((int)k < topSeq)) abort();
      if (std::vector<uint8_t>(s->fwd, s->fwd + s->len) != wantFwd[k]) abort();
      for (int j = 0; j < s->len; j++)
        if (s->rev[s->len - 1 - j] != 3 - s->fwd[j]) abort();
    }
    if (k != want.size() || in.seqNum != (int)k) abort();
  }
  if (wantError.empty()) {
    if (!(in.topSeq <= in.confirmSeq && in.confirmSeq <= in.seqNum)) abort();
    if (in.bgOrder != wantOrder || in.minMatch < 0) abort();
    if (memcmp(bg, wantBg, sizeof wantBg) != 0 || idum != wantIdum) abort();
  }
  freeSeqs(head);
  return 0;
}
