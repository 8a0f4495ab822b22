#include "scanbackground.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basecounts.h"
#include "bgfile.h"
#include "encoding.h"
#include "fastastream.h"
#include "fatal.h"
#include "readinput.h"
#include "records.h"
#include "scanbatches.h"
#include "scaninput.h"
#include "threads.h"

namespace {

// The background of the input's base counts, both strands.
std::array<double, 4> countsToBackground(const int64_t *counts) {
  double total = (double)(counts[0] + counts[1] + counts[2] + counts[3]);
  if (total == 0) errorExit("No sequences in input sequence file.");
  std::array<double, 4> f;
  for (int x = 0; x < 4; x++) f[(size_t)x] = (double)(counts[x] + counts[3 - x]) / (2 * total);
  return f;
}

// The input's bases counted in pieces on the threads (the --peaks windows
// as they are in memory, a file with pread), or false when the streamed
// reading must do it: standard input, not a regular file, not plain text
// (see countPlainText). A file that shrinks meanwhile is a failed read.
bool countInputFast(const Input *in, const InputFiles &files, int threads, int64_t *counts) {
  if (files.seqText)
    return countPlainText(files.seqText, files.seqTextLen, threads, counts) == BaseCountResult::kCounted;
  int fd = open(in->seqFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  BaseCountResult r = BaseCountResult::kNotPlain;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    r = countPlainFile(fd, (uint64_t)st.st_size, threads, counts);
  close(fd);
  if (r == BaseCountResult::kReadFailed) readFailed(kInputFile, in);
  return r == BaseCountResult::kCounted;
}

// The input's base counts, both strands, in a first pass.
std::array<double, 4> countInput(Input *in, const InputFiles &files, int threads) {
  int64_t counts[4] = {0, 0, 0, 0};
  if (countInputFast(in, files, threads, counts)) return countsToBackground(counts);
  FastaStream s;
  openFastaStream(s, openScanInput(in, files), in, 0, (size_t)threads * 4 * kTaskLetters);
  eachBatch(s, threads, 0, in, [](const FastaBatch &) {},
            [](const FastaBatch &b, const ScanTask &t, ScanTaskOut *o) {
              std::vector<uint8_t> codes;
              encodeTask(b, t, &codes, o);
              for (uint8_t c : codes)
                if (c < 4) o->counts[c]++;
            },
            [&](const FastaBatch &, const std::vector<ScanTaskOut> &outs) {
              for (const ScanTaskOut &o : outs)
                for (int x = 0; x < 4; x++) counts[x] += o.counts[x];
            });
  close(s.fd);
  return countsToBackground(counts);
}

}  // namespace

std::array<double, 4> scanBackground(Input *in, Streams *st, int threads) {
  std::array<double, 4> f;
  if (st->in.bgFreqFile) {
    double bglog[kMarkovCells];
    readBgFreq(st->in.bgFreqFile, bglog, in->bgFreqFileName);
    st->in.bgFreqFile = nullptr;
    double sum = 0;
    for (int b = 0; b < 4; b++) {
      f[(size_t)b] = exp(bglog[b]);
      if (!(f[(size_t)b] > 0 && f[(size_t)b] < INFINITY)) errorExit("%s", bgFormatText(in->bgFreqFileName).c_str());
      sum += f[(size_t)b];
    }
    for (double &x : f) x /= sum;
    in->bgSource = kBgFromModelFile;
  } else if (st->in.bgSeqFile) {
    int64_t counts[kMarkovCells];
    readSeqFile(st->in.bgSeqFile, 0, nullptr, counts, in, 1);
    st->in.bgSeqFile = nullptr;
    double total = (double)(counts[0] + counts[1] + counts[2] + counts[3]);
    if (total == 0) errorExit("No bases in background sequence file.");
    for (int b = 0; b < 4; b++) f[(size_t)b] = (double)counts[b] / total;
    in->bgSource = kBgFromSequenceFile;
  } else {
    if (strcmp(in->seqFileName, "-") == 0)
      errorExit("Scanning standard input needs a background: give -f or -b.");
    f = countInput(in, st->in, threads);
    in->bgSource = kBgFromInput;
  }
  // A base the background never sees would give its sites infinite scores.
  for (double &x : f) x = std::max(x, 1e-6);
  return f;
}
