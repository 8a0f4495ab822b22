#include "scanrun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <sys/stat.h>
#include <unistd.h>

#include "basecounts.h"
#include "bgfile.h"
#include "blocksource.h"
#include "encoding.h"
#include "fastastream.h"
#include "fatal.h"
#include "job.h"
#include "output.h"
#include "readinput.h"
#include "records.h"
#include "motiffile.h"
#include "sitescan.h"
#include "textbuf.h"
#include "threads.h"

namespace {

// Letter codes for scanning: A C G T 0..3 in either case, a tab or a digit 5
// (no FASTA sequence holds one), any other letter 4 (no site covers it).
struct ScanCodeTable {
  uint8_t code[256];
};
constexpr ScanCodeTable makeScanCodes() {
  ScanCodeTable t{};
  for (int i = 0; i < 256; i++) t.code[i] = kBaseCode.code[i];
  t.code[(unsigned char)'\t'] = 5;
  for (int d = '0'; d <= '9'; d++) t.code[d] = 5;
  return t;
}
constexpr ScanCodeTable kScanCode = makeScanCodes();

constexpr size_t kTaskLetters = 1 << 18;
// Expected bytes of site lines a batch may make: the batch shrinks with the
// number of motifs and the p-value cut, so that memory stays bounded.
constexpr double kBatchOutputBytes = 64.0 * (1 << 20);

// A run of window starts of one piece of a batch.
struct ScanTask {
  size_t piece;
  size_t from, starts;  // letters of the piece: starts from `from`, `starts` of them
  size_t readEnd;       // letters read, up to this (piece-relative)
};

struct TaskOut {
  std::string tsv, bed;
  size_t badAt = SIZE_MAX;  // first tab or digit, as an index into the batch's letters
  int64_t counts[4] = {0, 0, 0, 0};
};

int openAgain(const Input *in) {
  if (in->seqText) {  // made in memory (--peaks): a file in memory to read
    int fd = memfd_create("tolvex-windows", 0);
    if (fd < 0) outOfMemory();
    for (size_t at = 0; at < in->seqTextLen;) {
      ssize_t n = write(fd, in->seqText + at, in->seqTextLen - at);
      if (n <= 0) outOfMemory();
      at += (size_t)n;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
  }
  int fd = openInputFile(in->seqFileName);
  if (fd < 0) errorExit("Can't open input sequence file.");
  return fd;
}

size_t batchLetters(int threads, size_t matrices, double p) {
  double byOutput = kBatchOutputBytes / ((double)matrices * p * 80.0);
  double want = std::min((double)threads * 4.0 * kTaskLetters, byOutput);
  return (size_t)std::max(want, 4096.0);
}

std::vector<ScanTask> splitBatch(const FastaBatch &b, size_t carry) {
  std::vector<ScanTask> tasks;
  for (size_t k = 0; k < b.pieces.size(); k++) {
    const SeqPiece &p = b.pieces[k];
    size_t len = p.end - p.begin;
    size_t starts = p.last ? len : len > carry ? len - carry : 0;
    for (size_t from = 0; from < starts; from += kTaskLetters) {
      size_t n = std::min(kTaskLetters, starts - from);
      tasks.push_back({k, from, n, std::min(len, from + n + carry)});
    }
  }
  return tasks;
}

// Codes of a task's letters; the first tab or digit is noted.
void encode(const FastaBatch &b, const ScanTask &t, std::vector<uint8_t> *codes, TaskOut *o) {
  const SeqPiece &p = b.pieces[t.piece];
  const char *at = b.letters.data() + p.begin + t.from;
  size_t n = t.readEnd - t.from;
  codes->resize(n);
  uint8_t *c = codes->data();
  uint8_t worst = 0;
  for (size_t i = 0; i < n; i++) {
    c[i] = kScanCode.code[(unsigned char)at[i]];
    worst = std::max(worst, c[i]);
  }
  if (worst == 5)
    for (size_t i = 0; i < n; i++)
      if (c[i] == 5) {
        o->badAt = p.begin + t.from + i;
        break;
      }
}

void checkLetters(const FastaBatch &b, const std::vector<TaskOut> &outs, const Input *in) {
  size_t bad = SIZE_MAX;
  for (const TaskOut &o : outs) bad = std::min(bad, o.badAt);
  if (bad != SIZE_MAX)
    errorExit("Input sequence file %s line %llu holds a tab or a digit: not a FASTA sequence.",
              in->seqFileName, (unsigned long long)batchLine(b, bad));
}

// Reads the stream to its end, batch by batch: each batch's tasks run on
// the threads (work(batch, task, out)) while one more task reads the next
// batch; then done(batch, outs) on this thread, in file order. Two batches
// are held at a time.
template <class Work, class Done>
void eachBatch(FastaStream &s, int threads, size_t carry, const Input *in, Work work, Done done) {
  FastaBatch batches[2];
  int cur = 0;
  bool more = nextFastaBatch(s, &batches[cur]);
  while (more) {
    const FastaBatch &b = batches[cur];
    std::vector<ScanTask> tasks = splitBatch(b, carry);
    std::vector<TaskOut> outs(tasks.size());
    bool next = false;
    parallelFor((int)tasks.size() + 1, threads, [&](int k) {
      if (k == 0)  // the first task handed out
        next = nextFastaBatch(s, &batches[1 - cur]);
      else
        work(b, tasks[(size_t)k - 1], &outs[(size_t)k - 1]);
    });
    checkLetters(b, outs, in);
    done(b, outs);
    more = next;
    cur = 1 - cur;
  }
}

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
bool countInputFast(const Input *in, int threads, int64_t *counts) {
  if (in->seqText) return countPlainText(in->seqText, in->seqTextLen, threads, counts) == BaseCountResult::kCounted;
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
std::array<double, 4> countInput(Input *in, int threads) {
  int64_t counts[4] = {0, 0, 0, 0};
  if (countInputFast(in, threads, counts)) return countsToBackground(counts);
  FastaStream s;
  openFastaStream(s, openAgain(in), in, 0, (size_t)threads * 4 * kTaskLetters);
  eachBatch(s, threads, 0, in,
            [](const FastaBatch &b, const ScanTask &t, TaskOut *o) {
              std::vector<uint8_t> codes;
              encode(b, t, &codes, o);
              for (uint8_t c : codes)
                if (c < 4) o->counts[c]++;
            },
            [&](const FastaBatch &, const std::vector<TaskOut> &outs) {
              for (const TaskOut &o : outs)
                for (int x = 0; x < 4; x++) counts[x] += o.counts[x];
            });
  close(s.fd);
  return countsToBackground(counts);
}

// The first word of a name, for BED's first column.
std::string firstWord(const std::string &name) {
  size_t n = name.find(' ');
  return name.substr(0, n == std::string::npos ? name.size() : n);
}

// With --peaks (spans not empty) the BED file is on the genome: each
// sequence is the window spans[k].
void writeHits(const ScanSet &set, const std::vector<MotifMatrix> &motifs, const FastaBatch &b,
               const ScanTask &t, const uint8_t *codes, const std::vector<ScanHit> &hits, bool bed,
               const std::vector<GenomeSpan> &spans, TaskOut *o) {
  const SeqPiece &p = b.pieces[t.piece];
  const std::string &name = b.names[(size_t)(p.seq - b.firstSeq)];
  char site[kMaxMotifColumns + 1];
  for (const ScanHit &h : hits) {
    const ScoreMatrix &m = set.mats[(size_t)h.matrix];
    const uint8_t *w = codes + h.start;
    bool reverse = h.matrix % 2 == 1;
    for (int i = 0; i < m.width; i++)
      site[i] = reverse ? kLetter[3 - w[m.width - 1 - i]] : kLetter[w[i]];
    site[m.width] = '\0';
    int64_t start = p.offset + (int64_t)t.from + h.start;  // from 0
    double pv = stepsPValue(m, h.steps);
    const std::string &id = motifs[(size_t)h.matrix / 2].id;
    appendf(o->tsv, "%s\t%s\t%lld\t%lld\t%c\t%.3f\t%.3g\t%s\n", id.c_str(), name.c_str(),
            (long long)start + 1, (long long)start + m.width, reverse ? '-' : '+',
            windowScore(m, w), pv, site);
    if (bed) {
      double score = pv > 0 ? std::min(1000.0, -10 * log10(pv)) : 1000.0;
      const GenomeSpan *g = spans.empty() ? nullptr : &spans[(size_t)p.seq];
      int64_t at = g ? g->start + start : start;
      appendf(o->bed, "%s\t%lld\t%lld\t%s\t%d\t%c\n", g ? g->chrom.c_str() : firstWord(name).c_str(),
              (long long)at, (long long)at + m.width, id.c_str(), (int)lround(score), reverse ? '-' : '+');
    }
  }
}

}  // namespace

std::array<double, 4> scanBackground(Input *in, Streams *st, int threads) {
  std::array<double, 4> f;
  if (st->in.bgFreqFile) {
    double bglog[kMarkovCells];
    readBgFreq(st->in.bgFreqFile, bglog);
    st->in.bgFreqFile = nullptr;
    double sum = 0;
    for (int b = 0; b < 4; b++) {
      f[(size_t)b] = exp(bglog[b]);
      if (!(f[(size_t)b] > 0 && f[(size_t)b] < INFINITY)) errorExit("%s", kBgFormatMessage);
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
    f = countInput(in, threads);
    in->bgSource = kBgFromInput;
  }
  // A base the background never sees would give its sites infinite scores.
  for (double &x : f) x = std::max(x, 1e-6);
  return f;
}

int runScan(Input *in, Streams *st) {
  int threads = in->threads > 0 ? in->threads : cpuCount();
  FILE *out = st->out == stderr ? stdout : st->out;
  // The input is read again from its name: once for the counts (when they
  // are the background), once for the scan, each a stream of its own.
  // Standard input has not been read yet: it is opened again as it is.
  fclose(st->in.seqFile);
  st->in.seqFile = nullptr;
  std::array<double, 4> f = scanBackground(in, st, threads);
  const std::vector<MotifMatrix> &motifs = st->scanMotifs;
  ScanSet set = makeScanSet(motifs, f, in->scanP, threads);
  size_t carry = (size_t)set.maxWidth - 1;
  FILE *bed = st->extras.scanBed.f;
  fputs("motif\tsequence\tstart\tend\tstrand\tscore\tp-value\tsite\n", out);
  FastaStream s;
  int fd = openAgain(in);
  openFastaStream(s, fd, in, carry, batchLetters(threads, set.mats.size(), in->scanP));
  bool any = false;
  eachBatch(s, threads, carry, in,
            [&](const FastaBatch &b, const ScanTask &t, TaskOut *o) {
              std::vector<uint8_t> codes;
              encode(b, t, &codes, o);
              std::vector<ScanHit> hits;
              scanCodes(set, codes.data(), (int64_t)codes.size(), (int64_t)t.starts, &hits);
              writeHits(set, motifs, b, t, codes.data(), hits, bed != nullptr, st->extras.spans, o);
            },
            [&](const FastaBatch &b, const std::vector<TaskOut> &outs) {
              any = any || !b.letters.empty();
              for (const TaskOut &o : outs) {
                fwrite(o.tsv.data(), 1, o.tsv.size(), out);
                if (bed) fwrite(o.bed.data(), 1, o.bed.size(), bed);
              }
            });
  close(fd);
  if (!any) errorExit("No sequences in input sequence file.");
  if (bed && !finishStaged(&st->extras.scanBed))
    errorExit("Write error: the BED file could not be written completely.");
  bool ok = flushChecked(out) && flushChecked(stdout);
  if (ok) commitExtraOutputs(st->extras);
  if (out != stdout) ok = closeChecked(out) && ok;
  if (!ok) {
    fprintf(stderr, "%s\n", kWriteErrorMessage);
    return 1;
  }
  if (!in->local) startScript(in->jobID);
  return 0;
}
