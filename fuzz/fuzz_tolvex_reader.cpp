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
#include "readinput.h"
#include "markov.h"
#include "settings.h"
#include "plain_fasta.h"

static const char kFixedInput[] = ">fixed\nACGTTGCAAC\n";
static FILE *sink;
static Seq *seqs = nullptr;
static double bglog[kMarkovCells];
static InputFiles files;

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
  for (FILE *f : {files.seqFile, files.bgSeqFile, files.bgFreqFile})
    if (f) fclose(f);
  files = {};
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
  input.seqFileName = "in.fa";
  input.bgSeqFileName = "bg.fa";
  idum = 1;  // the same random bases every run, and for the plain reading
  std::vector<char> inBuf, bgBuf;
  files.seqFile = memoryStream(inBuf, background ? std::string(kFixedInput) : bytes);
  if (background) files.bgSeqFile = memoryStream(bgBuf, bytes);

  std::vector<PlainRecord> want = plainRead(background ? std::string(kFixedInput) : bytes, true);
  std::vector<PlainRecord> bgWant = plainRead(bytes, false);
  size_t bases = 0, bgBases = 0;
  for (const PlainRecord &r : want) bases += r.text.size();
  for (const PlainRecord &r : bgWant) bgBases += r.text.size();
  std::string wantError;
  if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0)
    wantError = background ? "Background sequence file bg.fa begins with a byte-order mark."
                           : "Input sequence file in.fa begins with a byte-order mark.";
  else if (bases == 0)
    wantError = "No sequences in input sequence file.";
  else if (background && bgBases == 0)
    wantError = "No bases in background sequence file.";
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
  memset(bglog, 0, sizeof bglog);  // blocks above the order are left as they are

  std::string gotError;
  try {
    readInputFiles(&input, &files, sink, bglog, &seqs, 3);
  } catch (const FatalError &e) {
    gotError = e.what();
  }
  if (gotError != wantError) abort();
  if (wantError.empty() || wantError[0] == 'N') {
    size_t k = 0;
    for (Seq *s = seqs; s; s = s->next, k++) {
      if (k >= want.size() || s->name != want[k].name || (size_t)s->len != want[k].text.size()) abort();
      if ((s->fwdUsed != nullptr) != ((int)k < topSeq)) abort();
      if (std::vector<uint8_t>(s->fwd, s->fwd + s->len) != wantFwd[k]) abort();
      for (int j = 0; j < s->len; j++)
        if (s->rev[s->len - 1 - j] != 3 - s->fwd[j]) abort();
    }
    if (k != want.size() || input.seqNum != (int)k) abort();
  }
  if (wantError.empty()) {
    if (!(input.topSeq <= input.confirmSeq && input.confirmSeq <= input.seqNum)) abort();
    if (input.bgOrder != wantOrder || input.minMatch < 0) abort();
    if (memcmp(bglog, wantBg, sizeof wantBg) != 0 || idum != wantIdum) abort();
  }
  resetRun();
  return 0;
}
