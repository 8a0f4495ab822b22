#include "input.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bgfile.h"
#include "encoding.h"
#include "fatal.h"
#include "markov.h"

Seq *seqs = nullptr;
double bglog[340];

template <typename T>
static T *allocZeroed(size_t n) {
  T *p = static_cast<T *>(calloc(n ? n : 1, sizeof(T)));
  if (!p) errorExit("Out of memory.");
  return p;
}

void createSeq(int isInput, Seq **head, int64_t *counts, const std::string &header,
               std::string &text, Input *in, Seq **tail) {
  int64_t n = (int64_t)text.size();
  if (!isInput) {
    // Background text is only counted; one scratch array serves every record.
    static std::vector<uint8_t> scratch;
    scratch.resize((size_t)n);
    seqatoi(&text[0], scratch.data(), n, 1);
    countSeq(scratch.data(), n, counts);
    seqatoi(&text[0], scratch.data(), n, 2);
    countSeq(scratch.data(), n, counts);
    return;
  }
  if (n > INT_MAX) errorExit("Input sequence too long.");
  int len = (int)n;
  int nWin = windowCount(len, in->width);
  // One allocation a record: the record, both strands' window scores (16
  // bytes a base), both strands' codes (2 bytes a base), the seed flags of a
  // top sequence and the name. The record and the doubles keep their
  // alignment at the front. (One block also means nothing to undo when an
  // allocation fails.)
  static_assert(sizeof(Seq) % alignof(double) == 0, "window scores follow the record");
  // The flags are made for the first sequences by the -t value as given; the
  // count is clipped only after the whole file is read.
  bool top = in->seqNum < in->topSeq;
  size_t bgBytes = 2 * (size_t)nWin * sizeof(double);
  size_t codeBytes = 2 * (size_t)n;
  size_t flagBytes = top ? 2 * (size_t)nWin : 0;
  char *block = allocZeroed<char>(sizeof(Seq) + bgBytes + codeBytes + flagBytes + header.size() + 1);
  Seq *s = reinterpret_cast<Seq *>(block);
  s->fwdBg = reinterpret_cast<double *>(block + sizeof(Seq));
  s->revBg = s->fwdBg + nWin;
  s->fwd = reinterpret_cast<uint8_t *>(block + sizeof(Seq) + bgBytes);
  s->rev = s->fwd + n;
  if (top) {
    s->fwdUsed = s->fwd + codeBytes;
    s->revUsed = s->fwdUsed + nWin;
  }
  s->name = block + sizeof(Seq) + bgBytes + codeBytes + flagBytes;
  memcpy(s->name, header.data(), header.size());
  s->len = len;
  in->seqNum++;
  seqatoi(&text[0], s->fwd, n, 1);
  countSeq(s->fwd, n, counts);
  seqatoi(&text[0], s->rev, n, 2);
  countSeq(s->rev, n, counts);
  if (*tail)
    (*tail)->next = s;
  else
    *head = s;
  *tail = s;
}

void freeSeqs(Seq *head) {
  while (head) {
    Seq *next = head->next;
    free(head);  // the record's one block
    head = next;
  }
}

// getline's buffer, freed also when a fatal error returns by throwing.
struct LineBuffer {
  char *line = nullptr;
  size_t cap = 0;
  LineBuffer() = default;
  LineBuffer(const LineBuffer &) = delete;
  LineBuffer &operator=(const LineBuffer &) = delete;
  ~LineBuffer() { free(line); }
};

static const char kByteOrderMark[] = "\xef\xbb\xbf";

// The name of the file being read, for its messages.
static const char *fileName(int isInput, const Input *in) {
  const char *name = isInput ? in->seqFileName : in->bgSeqFileName;
  return name ? name : "";
}

void readSeqFile(FILE *f, int isInput, Seq **head, int64_t *counts, Input *in) {
  memset(counts, 0, sizeof(int64_t) * kMarkovCells);
  Seq *tail = nullptr;
  if (isInput)
    for (tail = *head; tail && tail->next;) tail = tail->next;
  bool seenHeader = false;
  std::string header, text;
  LineBuffer buf;
  bool first = true;
  // Lines end at '\n'; each is read whole, whatever its length. The trim
  // stops at a NUL byte, which ends the text of its line.
  while (getline(&buf.line, &buf.cap, f) != -1) {
    char *line = buf.line;
    // A byte-order mark would turn the first header into text before the
    // first header, and the first record (the strongest) would be lost
    // without a word.
    if (first && strncmp(line, kByteOrderMark, 3) == 0)
      errorExit("%s sequence file %s begins with a byte-order mark.",
                isInput ? "Input" : "Background", fileName(isInput, in));
    first = false;
    int len = mystrlen(line);
    if (len == 0) continue;
    if (line[0] == '>') {
      if (seenHeader)
        createSeq(isInput, head, counts, header, text, in, &tail);
      else
        seenHeader = true;
      header.assign(line, (size_t)len);
      text.clear();
    } else {
      text.append(line, (size_t)len);
    }
  }
  // A failed read (a directory, an I/O error) is not the end of the input.
  if (ferror(f))
    errorExit("Can't read %s sequence file %s.", isInput ? "input" : "background",
              fileName(isInput, in));
  // Text with no header at all names no sequence of the input; a background
  // file's text counts all the same.
  if (!text.empty() && (seenHeader || !isInput)) createSeq(isInput, head, counts, header, text, in, &tail);
  fclose(f);
}

// The threshold line: Pm, the chance that two random bases agree, then the
// matching positions expected of two random windows plus three standard
// deviations. A hand-made model can make either number meaningless.
static void setThreshold(Input *in, const double *bglog) {
  double pm = 0;
  for (int b = 0; b < 4; b++) {
    double p = exp(bglog[b]);
    pm += p * p;
    in->pseudo[b] = p * in->pseudoSum;
  }
  if (!std::isfinite(pm)) errorExit("%s", kBgFormatMessage);
  fprintf(in->out, "Pm %.4f\t", pm);
  double t = ceil(in->width * pm + 3 * pow(in->width * pm * (1 - pm), 0.5));
  if (!(t >= (double)INT_MIN && t <= (double)INT_MAX)) errorExit("%s", kBgFormatMessage);
  in->minMatch = (int)t;
  fprintf(in->out, "Minimum match (%d/%d)\n", in->minMatch, in->width);
}

// A model cell that is not a number, or minus infinity (a probability of 0,
// which the builder never writes), makes every score it reaches not a number
// (a report of "Score -nan"). Plus infinity, the builder's cell of a row
// without counts, is kept.
static bool usableModel(const double *bglog) {
  for (int i = 0; i < kMarkovCells; i++)
    if (std::isnan(bglog[i]) || bglog[i] == -INFINITY) return false;
  return true;
}

static bool anyBase(const Seq *s) {
  for (; s; s = s->next)
    if (s->len > 0) return true;
  return false;
}

void readInputFiles(Input *in, double *bglog, Seq **head) {
  int64_t counts[kMarkovCells];
  // Each stream is closed by its reader; its field is cleared when the read
  // is done, so a field still set after a fatal error that returns (tests,
  // fuzzing) is a stream still open.
  readSeqFile(in->seqFile, 1, head, counts, in);
  in->seqFile = nullptr;
  if (!anyBase(*head)) errorExit("No sequences in input sequence file.");
  if (in->topSeq > in->seqNum) in->topSeq = in->seqNum;
  if (in->confirmSeq != 0) {
    if (in->confirmSeq > in->seqNum) in->confirmSeq = in->seqNum;
    if (in->confirmSeq < in->topSeq) in->confirmSeq = in->topSeq;
  } else {
    in->confirmSeq = in->seqNum;
  }
  in->pseudoSum = 3;
  if (in->bgFreqFile) {
    in->bgOrder = 3;
    readBgFreq(in->bgFreqFile, bglog);
    in->bgFreqFile = nullptr;
    if (!usableModel(bglog)) errorExit("%s", kBgFormatMessage);
  } else if (in->bgSeqFile) {
    readSeqFile(in->bgSeqFile, 0, nullptr, counts, in);
    in->bgSeqFile = nullptr;
    if (counts[0] + counts[1] + counts[2] + counts[3] == 0)
      errorExit("No bases in background sequence file.");
    calcSeqLog(bglog, counts, &in->bgOrder);
  } else {
    calcSeqLog(bglog, counts, &in->bgOrder);
  }
  setThreshold(in, bglog);
}
