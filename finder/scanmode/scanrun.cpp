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
#include "enrichrun.h"
#include "fastastream.h"
#include "fatal.h"
#include "runend.h"
#include "job.h"
#include "output.h"
#include "readinput.h"
#include "provenance.h"
#include "scantable.h"
#include "seqplace.h"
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
  std::string rows;            // in the row files' form
  std::vector<double> pvalues; // the rows'
  std::vector<std::pair<int64_t, int64_t>> lengths;  // of sequences that end here after an earlier batch
  size_t badAt = SIZE_MAX;  // first tab or digit, as an index into the batch's letters
  int64_t counts[4] = {0, 0, 0, 0};
};

int openAgain(const Input *in, const InputFiles &files) {
  if (files.seqText) {  // made in memory (--peaks): a file in memory to read
    int fd = memfd_create("tolvex-windows", 0);
    if (fd < 0) outOfMemory();
    for (size_t at = 0; at < files.seqTextLen;) {
      ssize_t n = write(fd, files.seqText + at, files.seqTextLen - at);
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

// Letters of a batch whose rows would take about kBatchOutputBytes, at
// bytesPerLetter (first guessed from the p-value cut, then measured).
size_t batchLetters(int threads, double bytesPerLetter) {
  double want = std::min((double)threads * 4.0 * kTaskLetters, kBatchOutputBytes / std::max(bytesPerLetter, 1e-12));
  return (size_t)std::max(want, 4096.0);
}

// A row's bytes in the row files, a long sequence name not counted.
constexpr double kRowBytes = 200;

// Tasks of at most kTaskLetters starts, smaller in a short batch so that
// every thread has some (about four a thread).
std::vector<ScanTask> splitBatch(const FastaBatch &b, size_t carry, int threads) {
  std::vector<ScanTask> tasks;
  const size_t taskLetters =
      std::max<size_t>(4096, std::min(kTaskLetters, b.letters.size() / (4 * (size_t)std::max(threads, 1)) + 1));
  for (size_t k = 0; k < b.pieces.size(); k++) {
    const SeqPiece &p = b.pieces[k];
    size_t len = p.end - p.begin;
    size_t starts = p.last ? len : len > carry ? len - carry : 0;
    for (size_t from = 0; from < starts; from += taskLetters) {
      size_t n = std::min(taskLetters, starts - from);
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
// prepare(batch) runs first, on this thread, while no task runs.
template <class Prepare, class Work, class Done>
void eachBatch(FastaStream &s, int threads, size_t carry, const Input *in, Prepare prepare, Work work, Done done) {
  FastaBatch batches[2];
  int cur = 0;
  bool more = nextFastaBatch(s, &batches[cur]);
  while (more) {
    const FastaBatch &b = batches[cur];
    prepare(b);
    std::vector<ScanTask> tasks = splitBatch(b, carry, threads);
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
  openFastaStream(s, openAgain(in, files), in, 0, (size_t)threads * 4 * kTaskLetters);
  eachBatch(s, threads, 0, in, [](const FastaBatch &) {},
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

// The rows of a task's hits. first is the batch's first motif: hit
// matrices count from there. The BED line: on the genome of --peaks (spans
// not empty: sequence k is the window spans[k]), else where the sequence's
// name places it, else in the sequence; a sequence that goes on past this
// batch is placed once its length is known.
void makeRows(const ScanSet &set, const std::vector<MotifMatrix> &motifs, size_t first, const FastaBatch &b,
              const ScanTask &t, const uint8_t *codes, const std::vector<ScanHit> &hits, bool bed,
              const std::vector<GenomeSpan> &spans, TaskOut *o) {
  const SeqPiece &p = b.pieces[t.piece];
  const std::string &name = b.names[(size_t)(p.seq - b.firstSeq)];
  std::string shown = name.empty() ? firstWordOrNumber(name, p.seq + 1) : name;
  char site[kMaxMotifColumns + 1];
  ScanRow row;
  for (const ScanHit &h : hits) {
    const ScoreMatrix &m = set.mats[(size_t)h.matrix];
    const uint8_t *w = codes + h.start;
    bool reverse = h.matrix % 2 == 1;
    for (int i = 0; i < m.width; i++)
      site[i] = reverse ? kLetter[3 - w[m.width - 1 - i]] : kLetter[w[i]];
    site[m.width] = '\0';
    int64_t start = p.offset + (int64_t)t.from + h.start;  // from 0
    double pv = stepsPValue(m, h.steps);
    const MotifMatrix &mm = motifs[first + (size_t)h.matrix / 2];
    row.seq = p.seq;
    row.start = start;
    row.matrix = (int32_t)(2 * first) + h.matrix;
    row.p = pv;
    row.width = m.width;
    row.head.clear();
    appendf(row.head, "%s\t%s\t%s\t%lld\t%lld\t%c\t%.3f\t%.3g\t", mm.id.c_str(),
            mm.name.empty() ? "NA" : tableCell(mm.name).c_str(), shown.c_str(), (long long)start + 1,
            (long long)start + m.width, reverse ? '-' : '+', windowScore(m, w), pv);
    row.site = site;
    row.bed = ScanRow::kNoBed;
    if (bed) {
      double score = pv > 0 ? std::min(1000.0, -10 * log10(pv)) : 1000.0;
      row.bedScore = (int)lround(score);
      row.bedReverse = reverse;
      row.bed = ScanRow::kPlaced;
      NamedPlace place;
      if (!spans.empty()) {
        row.chrom = spans[(size_t)p.seq].chrom;
        row.bedStart = spans[(size_t)p.seq].start + start;
      } else if (!p.last) {
        row.bed = ScanRow::kPlacedAtEnd;
        row.chrom = name;
      } else if (placeFromName(name, p.offset + (int64_t)(p.end - p.begin), &place)) {
        siteOnGenome(place, start, m.width, reverse, &row.bedStart, &row.bedReverse);
        row.chrom = place.chrom;
      } else {
        row.chrom = firstWordOrNumber(name, p.seq + 1);
        row.bedStart = start;
      }
    }
    appendScanRow(&o->rows, row);
    o->pvalues.push_back(pv);
  }
}

// Batches of motifs whose scan matrices and tables take about this much
// memory together (a piece more at most): a database of any size is
// scanned in bounded memory, the input read once per batch.
constexpr size_t kMotifBatchBytes = (size_t)160 << 20;
constexpr size_t kMotifPiece = 64;

// The matrices of the next batch of motifs, from motifs[*next] on.
ScanSet nextMotifBatch(const std::vector<MotifMatrix> &motifs, size_t *next, const std::array<double, 4> &f,
                       double pmax, int threads) {
  ScanSet set;
  size_t from = *next;
  while (*next < motifs.size() && (*next == from || scanSetBytes(set) < kMotifBatchBytes)) {
    size_t to = std::min(motifs.size(), *next + kMotifPiece);
    std::vector<MotifMatrix> piece(motifs.begin() + (long)*next, motifs.begin() + (long)to);
    appendScanMatrices(&set, makeScanMatrices(piece, f, pmax, threads));
    *next = to;
  }
  return set;
}

// Row files (one a batch of motifs) held open at most, before they are
// merged into one.
constexpr size_t kMostRowFiles = 32;

// Letters of input below which a batch of motifs is scanned without its
// lookup tables (they take longer to build than the windows to score).
constexpr uint64_t kLettersForTables = 1 << 15;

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

// Standard input read once into an unnamed file, for a scan that reads its
// input once per batch of motifs.
int spoolStandardInput() {
  FILE *f = openRowFile();
  int fd = dup(fileno(f));
  fclose(f);
  char buf[1 << 16];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) errorExit("Can't read input sequence file -: %s.", strerror(errno));
    for (ssize_t at = 0; at < n;) {
      ssize_t w = write(fd, buf + at, (size_t)(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) errorExit("Write error: standard input could not be kept in a temporary file.");
      at += w;
    }
  }
  return fd;
}

int runScan(Input *in, Streams *st) {
  int threads = threadCount(in->threads);
  FILE *out = st->out == stderr ? stdout : st->out;
  // The input is read again from its name: once for the counts (when they
  // are the background), once for each batch of motifs, each a stream of
  // its own. Standard input has not been read yet: it is opened again as it
  // is, or kept in a file when it is read more than once.
  fclose(st->in.seqFile);
  st->in.seqFile = nullptr;
  std::array<double, 4> f = scanBackground(in, st, threads);
  const std::vector<MotifMatrix> &motifs = st->scanMotifs;
  int spooled = -1;
  int maxWidth = 0;
  for (const MotifMatrix &m : motifs) maxWidth = std::max(maxWidth, (int)m.cols.size());
  size_t carry = (size_t)maxWidth - 1;
  FILE *bed = st->extras.scanBed.f;
  std::vector<FILE *> parts;
  PValueCounts counts;
  std::unordered_map<int64_t, int64_t> lengths;
  bool any = false;
  for (size_t next = 0; next < motifs.size();) {
    size_t first = next;
    ScanSet set = nextMotifBatch(motifs, &next, f, in->scanP, threads);
    if (first == 0 && next < motifs.size() && !st->in.seqText && strcmp(in->seqFileName, "-") == 0)
      spooled = spoolStandardInput();
    uint64_t letters = 0;
    FILE *part = openRowFile();
    parts.push_back(part);
    FastaStream s;
    int fd = spooled >= 0 ? dup(spooled) : openAgain(in, st->in);
    if (fd < 0) errorExit("Can't open input sequence file.");
    if (spooled >= 0) lseek(fd, 0, SEEK_SET);
    openFastaStream(s, fd, in, carry, batchLetters(threads, (double)set.mats.size() * in->scanP * kRowBytes));
    eachBatch(s, threads, carry, in,
              [&](const FastaBatch &b) {
                letters += b.letters.size();
                if (set.firstHalf.empty() && letters > kLettersForTables) buildScanTables(&set, threads);
              },
              [&](const FastaBatch &b, const ScanTask &t, TaskOut *o) {
                std::vector<uint8_t> codes;
                encode(b, t, &codes, o);
                std::vector<ScanHit> hits;
                scanCodes(set, codes.data(), (int64_t)codes.size(), (int64_t)t.starts, &hits);
                makeRows(set, motifs, first, b, t, codes.data(), hits, bed != nullptr, st->extras.spans, o);
              },
              [&](const FastaBatch &b, const std::vector<TaskOut> &outs) {
                any = any || !b.letters.empty();
                for (const SeqPiece &p : b.pieces)
                  if (p.last && p.offset > 0) lengths[p.seq] = p.offset + (int64_t)(p.end - p.begin);
                size_t bytes = 0;
                for (const TaskOut &o : outs) bytes += o.rows.size();
                // Rows longer than guessed (long names) make the batches
                // after the next one shorter.
                if (!b.letters.empty() && bytes > 0)
                  s.batchLetters = std::min(s.batchLetters, batchLetters(threads, (double)bytes / (double)b.letters.size()));
                for (const TaskOut &o : outs) {
                  if (fwrite(o.rows.data(), 1, o.rows.size(), part) != o.rows.size())
                    errorExit("Write error: the scan's rows could not be kept in a temporary file (TMPDIR).");
                  for (double p : o.pvalues) addPValue(&counts, p);
                }
              });
    close(fd);
    if (!any) errorExit("No sequences in input sequence file.");
    combineRowFiles(&parts, kMostRowFiles);
  }
  if (spooled >= 0) close(spooled);
  fprintf(out, "# %s\n", provenanceLine(provenance(in)).c_str());
  fputs("motif_id\tmotif_alt_id\tsequence_name\tstart\tstop\tstrand\tscore\tp-value\tq-value\tmatched_sequence\n",
        out);
  writeScanRows(parts, &counts, lengths, motifs, out, bed);
  if (st->extras.scanSummary.f) {
    // Plain or gzip, as the scan read it; the --peaks windows from memory.
    FILE *again = st->in.seqText ? fmemopen(const_cast<char *>(st->in.seqText), st->in.seqTextLen, "rb")
                              : openBlockStream(in->seqFileName);
    if (!again) errorExit("Can't open input sequence file.");
    FILE *controls = st->in.controlFile;
    st->in.controlFile = nullptr;  // read and closed with the input
    scanSummary(in, again, controls, motifs, f, threads, st->extras.scanSummary.f);
    if (!finishStaged(&st->extras.scanSummary))
      errorExit("Write error: the scan summary could not be written completely.");
  }
  if (bed && !finishStaged(&st->extras.scanBed))
    errorExit("Write error: the BED file could not be written completely.");
  RunEnding how;
  how.table = out;
  return endRun(st, in, how);
}
