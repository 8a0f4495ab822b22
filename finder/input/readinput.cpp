#include "readinput.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "bgcount.h"
#include "bgfile.h"
#include "buildseqs.h"
#include "encoding.h"
#include "fatal.h"
#include "markov.h"
#include "memorylimit.h"
#include "records.h"
#include "strands.h"

// A sequence file read whole into *all (a byte-order mark ends the run
// through errorExit, and so does a file that reaches half the memory the run
// may take, before it outgrows it: an endless one such as /dev/zero, or one
// far too large). Returns whether the reading failed before the end.
static bool readWhole(FILE *f, int kind, const Input *in, MappedArray<char> *all) {
  const size_t most = (size_t)std::min<uint64_t>(memoryLimit() / 2, SIZE_MAX);
  while (!fillBlock(f, all, most))
    if (all->size >= most) tooLarge(kind, most, in);
  checkByteOrderMark(all->data, all->size, kind, in);
  return ferror(f) != 0;
}

// The input file read whole (a byte-order mark or a failed read ends the run
// through errorExit), its records built.
static void readInputRecords(FILE *f, const char *text, size_t textLen, Seq **head, Seq **tail,
                             int64_t *counts, Input *in, int threads) {
  MappedArray<char> all;
  // After a failed read or a line that is no sequence the records completed
  // before it are still made, as a line-by-line reading makes them, so their
  // failures come first. A text made in memory (the --peaks windows) is
  // split where it lies, not copied: it is not read again.
  bool failed = false;
  MappedArray<RecordText> recs;
  uint64_t badLine;
  if (text) {
    badLine = splitRecords(const_cast<char *>(text), textLen, true, &recs);
  } else {
    failed = readWhole(f, kInputFile, in, &all);
    badLine = splitRecords(all.data, all.size, !failed, &recs);
  }
  buildSeqs(recs.data, recs.size, in, threads, counts, head, tail);
  if (badLine) notSequence(kInputFile, badLine, in);
  if (failed) readFailed(kInputFile, in);
}

void readControlFile(FILE *f, const Input *in, bool maskLowercase, ControlSeqs *out) {
  MappedArray<char> all;
  bool failed = readWhole(f, kControlFile, in, &all);
  MappedArray<RecordText> recs;
  uint64_t badLine = splitRecords(all.data, all.size, !failed, &recs);
  fclose(f);
  if (badLine) notSequence(kControlFile, badLine, in);
  if (failed) readFailed(kControlFile, in);
  size_t total = 0;
  for (size_t k = 0; k < recs.size; k++) {
    if (recs.data[k].len > (size_t)INT_MAX) errorExit("Control sequence too long.");
    total += recs.data[k].len;
  }
  if (total == 0) errorExit("No sequences in control sequence file.");
  out->codes.resize(total);
  size_t at = 0;
  for (size_t k = 0; k < recs.size; k++) {
    const RecordText &r = recs.data[k];
    encodeForward(r.text, out->codes.data() + at, (int64_t)r.len, maskLowercase);
    out->starts.push_back(at);
    out->lens.push_back((int)r.len);
    at += r.len;
  }
}

// The input file, or its text when made in memory (text not null).
static void readInputSeqs(FILE *f, const char *text, size_t textLen, Seq **head, int64_t *counts, Input *in,
                          int threads) {
  memset(counts, 0, sizeof(int64_t) * kMarkovCells);
  Seq *tail = *head;
  while (tail && tail->next) tail = tail->next;
  readInputRecords(f, text, textLen, head, &tail, counts, in, threads);
  fclose(f);
}

void readSeqFile(FILE *f, int isInput, Seq **head, int64_t *counts, Input *in, int threads) {
  if (isInput) {
    readInputSeqs(f, nullptr, 0, head, counts, in, threads);
  } else {
    memset(counts, 0, sizeof(int64_t) * kMarkovCells);
    countBackground(f, counts, in);
    fclose(f);
  }
}

// Logarithms written to six decimals can make the Pm of a row of
// probabilities exceed 1, by up to about 1e-6 (and a row of the builder's
// estimates sums to a little over 1): such a Pm is 1 for the threshold.
constexpr double kPmRounding = 2e-6;

// The threshold line: Pm, the chance that two random bases agree, then the
// matching positions expected of two random windows plus three standard
// deviations. A hand-made model can make Pm not finite, 0 (every
// pseudocount 0, every motif score not a number) or above 1 (no square
// root): refused before anything is written.
static void setThreshold(Input *in, FILE *out, const double *bglog) {
  double pm = 0;
  for (int b = 0; b < 4; b++) {
    double p = exp(bglog[b]);
    pm += p * p;
    in->pseudo[b] = p * in->pseudoSum;
  }
  if (!(pm > 0 && pm <= 1 + kPmRounding))
    errorExit("%s", bgFormatText(in->bgSource == kBgFromModelFile ? in->bgFreqFileName : nullptr).c_str());
  writeThreshold(in, out, bglog);
}

static double matchChance(const double *bglog) {
  double pm = 0;
  for (int b = 0; b < 4; b++) {
    double p = exp(bglog[b]);
    pm += p * p;
  }
  return pm;
}

int minMatchFor(int width, const double *bglog) {
  double pm = matchChance(bglog);
  double q = pm < 1 ? pm : 1;
  return (int)ceil(width * q + 3 * pow(width * q * (1 - q), 0.5));
}

void writeThreshold(Input *in, FILE *out, const double *bglog) {
  double pm = matchChance(bglog);
  in->minMatch = minMatchFor(in->width, bglog);
  fprintf(out, "Pm %.4f\t", pm);
  fprintf(out, "Minimum match (%d/%d)\n", in->minMatch, in->width);
}

// A finite model cell beyond this is not a log-probability (e^-700 is about
// 1e-304): sums of such cells, 25 to a window and a window for every site
// of a motif, overflow, and an order-0 cell that low makes its pseudocount
// vanish from the motif's column logarithms.
constexpr double kCellLimit = 700;

// A model cell that is not a number, or minus infinity (a probability of 0,
// which the builder never writes), or finite beyond kCellLimit, makes the
// scores it reaches not numbers or infinite ("Score inf" for every motif).
// Plus infinity, the builder's cell of a row without counts, is kept.
static bool usableModel(const double *bglog) {
  for (int i = 0; i < kMarkovCells; i++)
    if (bglog[i] != INFINITY && !(bglog[i] >= -kCellLimit && bglog[i] <= kCellLimit)) return false;
  return true;
}

static bool anyBase(const Seq *s) {
  for (; s; s = s->next)
    if (s->len > 0) return true;
  return false;
}

void readInputFiles(Input *in, InputFiles *files, FILE *out, double *bglog, Seq **head,
                    int threads) {
  int64_t counts[kMarkovCells];
  readInputSeqs(files->seqFile, files->seqText, files->seqTextLen, head, counts, in, threads);
  files->seqFile = nullptr;
  if (!anyBase(*head)) errorExit("No sequences in input sequence file.");
  if (in->topSeq > in->seqNum) in->topSeq = in->seqNum;
  if (in->confirmSeq != 0) {
    if (in->confirmSeq > in->seqNum) in->confirmSeq = in->seqNum;
    if (in->confirmSeq < in->topSeq) in->confirmSeq = in->topSeq;
  } else {
    in->confirmSeq = in->seqNum;
  }
  in->pseudoSum = 3;
  if (files->bgFreqFile) {
    in->bgOrder = 3;
    in->bgSource = kBgFromModelFile;
    readBgFreq(files->bgFreqFile, bglog, in->bgFreqFileName);
    files->bgFreqFile = nullptr;
    if (!usableModel(bglog)) errorExit("%s", bgFormatText(in->bgFreqFileName).c_str());
  } else if (files->bgSeqFile) {
    in->bgSource = kBgFromSequenceFile;
    readSeqFile(files->bgSeqFile, 0, nullptr, counts, in, 1);
    files->bgSeqFile = nullptr;
    if (counts[0] + counts[1] + counts[2] + counts[3] == 0)
      errorExit("No bases in background sequence file.");
    calcSeqLog(bglog, counts, &in->bgOrder);
  } else {
    in->bgSource = kBgFromInput;
    calcSeqLog(bglog, counts, &in->bgOrder);
  }
  setThreshold(in, out, bglog);
}
