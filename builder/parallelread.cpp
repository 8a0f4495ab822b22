#include "parallelread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>

#include "blocksource.h"
#include "encoding.h"
#include "progress.h"
#include "threads.h"

static const size_t kReadBlock = (size_t)1 << 16;


// The first record start at or after from (size when there is none).
static bool findRecordStart(int fd, uint64_t base, uint64_t size, uint64_t from, uint64_t *at) {
  std::vector<unsigned char> buf(kReadBlock);
  uint64_t pos = from - 1;  // the byte before from decides too
  while (pos + 1 < size) {
    ssize_t got = preadFull(fd, buf.data(), (size_t)std::min<uint64_t>(kReadBlock, size - pos), base + pos);
    if (got < 0) return false;
    if (got < 2) break;
    const unsigned char *p = buf.data(), *last = p + got - 1;
    while ((p = (const unsigned char *)memchr(p, '\n', (size_t)(last - p))) != nullptr) {
      if (p[1] == '>') {
        *at = pos + (uint64_t)(p - buf.data()) + 1;
        return true;
      }
      p++;
    }
    pos += (uint64_t)got - 1;
  }
  *at = size;
  return true;
}

// Four-letter: the runs of ended scans, consecutive in file order, drawn on
// the threads, each scan from the random state its stretch starts at (its
// runs never reach back into an earlier stretch); the merge's state then
// moves past them all.
static void drawInParallel(const std::vector<FastaScan *> &scans, DrawState &d, int threads) {
  std::vector<int32_t> start(scans.size());
  uint64_t total = 0;
  for (size_t i = 0; i < scans.size(); i++) {
    start[i] = randAfter(d.state, total);
    for (const OtherRun &r : scans[i]->k.runs.runs) total += r.len;
  }
  parallelFor((int)scans.size(), threads, [&](int i) {
    DrawState own;
    own.state = start[(size_t)i];
    drawRuns(scans[(size_t)i]->k, own, true);
  });
  d.state = randAfter(d.state, total);
}

// Cuts are where the stretches start: cuts[0] = 0, cuts.back() = the end.
static bool readStretches(int fd, uint64_t base, const std::vector<uint64_t> &cuts,
                          const ParallelPlan &plan, ScanMerge &merge) {
  size_t n = cuts.size() - 1;
  std::vector<std::unique_ptr<FastaScan>> scans(n);
  std::vector<char> readFailed(n, 0);
  Progress progress;  // stretches counted, when stdout is a terminal
  startProgress(progress, "Reading input", n, true);
  parallelFor((int)n, plan.threads, [&](int i) {
    scans[i].reset(new FastaScan);
    FastaScan &s = *scans[i];
    startScan(s, plan.form, false, plan.fourLetter);
    s.maxRuns = plan.maxRuns;
    std::vector<unsigned char> buf(kReadBlock);
    for (uint64_t at = cuts[i]; at < cuts[i + 1];) {
      size_t want = (size_t)std::min<uint64_t>(kReadBlock, cuts[i + 1] - at);
      ssize_t got = preadFull(fd, buf.data(), want, base + at);
      if (got <= 0) {  // a failure, or a file that has shrunk under us
        readFailed[i] = 1;
        return;
      }
      if (!scanText(s, buf.data(), (size_t)got)) return;
      at += (uint64_t)got;
    }
  }, &progress);
  endProgress(progress);
  for (size_t i = 0; i < n; i++)
    if (readFailed[i] || !scans[i] || scans[i]->failed) return false;
  if (plan.fourLetter) {
    std::vector<FastaScan *> ended;
    for (auto &s : scans) ended.push_back(s.get());
    drawInParallel(ended, merge.draw, plan.threads);
  }
  for (size_t i = 0; i < n; i++) mergeScan(merge, *scans[i]);
  return !merge.failed;
}

ParallelResult readPlainParallel(int fd, uint64_t base, uint64_t size, const ParallelPlan &plan,
                                 int64_t *counts5) {
  size_t pieces = (size_t)std::max<uint64_t>(1, size / plan.pieceBytes);
  std::vector<uint64_t> cuts(pieces + 1, 0);
  cuts[pieces] = size;
  std::vector<char> ok(pieces, 1);
  parallelFor((int)pieces - 1, plan.threads, [&](int i) {
    ok[i] = findRecordStart(fd, base, size, size * (uint64_t)(i + 1) / pieces, &cuts[i + 1]);
  });
  for (char c : ok)
    if (!c) return ParallelResult::kFailed;
  ScanMerge merge;
  if (plan.fourLetter) merge.draw.state = *plan.drawState;
  if (!readStretches(fd, base, cuts, plan, merge)) return ParallelResult::kFailed;
  memcpy(counts5, merge.counts5, sizeof merge.counts5);
  if (plan.fourLetter) *plan.drawState = merge.draw.state;
  return ParallelResult::kCounted;
}

namespace {

struct BgzfCloser {
  void operator()(BGZF *f) const { bgzf_close(f); }
};

// Fills buf from the BGZF stream; the bytes read, 0 at the end, -1 when
// HTSlib cannot read on.
ssize_t readFull(BGZF *f, unsigned char *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = bgzf_read(f, buf + got, n - got);
    if (r < 0) return -1;
    if (r == 0) break;
    got += (size_t)r;
  }
  return (ssize_t)got;
}

// The first record start in [from, to) of buf, whose byte before buf[0] is
// before; to when there is none.
size_t nextRecordStart(const unsigned char *buf, size_t from, size_t to, unsigned char before) {
  for (size_t p = from; p < to; p++) {
    if (p == 0) {
      if (isRecordStart(before, buf[0])) return 0;
      continue;
    }
    const void *nl = memchr(buf + p - 1, '\n', to - p);
    if (!nl) return to;
    p = (size_t)((const unsigned char *)nl - buf) + 1;
    if (buf[p] == '>') return p;
  }
  return to;
}

// The last record start in (from, to); to when there is none.
size_t lastRecordStart(const unsigned char *buf, size_t from, size_t to) {
  // A newline at nl starts a line at nl + 1, which must lie before to. The
  // search goes back a window at a time: each newline's search then covers
  // only what lies after it.
  const size_t kWindow = 4096;
  for (size_t end = to - 1; end > from;) {
    size_t lo = end - from > kWindow ? end - kWindow : from;
    const void *nl = memrchr(buf + lo, '\n', end - lo);
    if (!nl) {
      end = lo;
      continue;
    }
    size_t at = (size_t)((const unsigned char *)nl - buf);
    if (buf[at + 1] == '>') return at + 1;
    end = at;
  }
  return to;
}

}  // namespace

// The text comes in batches, one buffer of a stretch per thread. The
// stretch that runs over a batch's end (begun at its last record start) is
// the carry: it goes on into the next batch, fed by one task of each.
ParallelResult readBgzfParallel(int fd, const ParallelPlan &plan, int64_t *counts5) {
  off_t start = lseek(fd, 0, SEEK_CUR);
  int own = dup(fd);  // HTSlib closes the descriptor it is given
  if (start < 0 || own < 0) {
    if (own >= 0) close(own);
    return ParallelResult::kNotApplicable;
  }
  hts_set_log_level(HTS_LOG_OFF);  // our own one-line messages only
  std::unique_ptr<BGZF, BgzfCloser> f(bgzf_dopen(own, "r"));
  if (!f) close(own);
  if (!f || bgzf_compression(f.get()) != bgzf) {
    f.reset();
    return lseek(fd, start, SEEK_SET) == start ? ParallelResult::kNotApplicable : ParallelResult::kFailed;
  }
  // A file cut short lacks the end-of-file block; HTSlib's threads would read
  // it as complete, so the reading in order reports it.
  if (bgzf_check_EOF(f.get()) != 1) return ParallelResult::kFailed;
  if (bgzf_mt(f.get(), plan.threads, 256) != 0) return ParallelResult::kFailed;
  // A stretch a thread, up to 64: many threads do not make it unbounded.
  const size_t batch = plan.pieceBytes * (size_t)std::min(plan.threads, 64);
  // Two buffers: the next batch is read by one task while the others count
  // the stretches of this one.
  std::vector<unsigned char> bufs[2] = {std::vector<unsigned char>(batch), std::vector<unsigned char>(batch)};
  ssize_t got[2] = {readFull(f.get(), bufs[0].data(), batch), 0};
  ScanMerge merge;
  if (plan.fourLetter) merge.draw.state = *plan.drawState;
  std::unique_ptr<FastaScan> carry(new FastaScan);
  startScan(*carry, plan.form, false, plan.fourLetter);
  carry->maxRuns = plan.maxRuns;
  unsigned char before = '\n';
  // Percent of the compressed bytes read, as the reading in order shows it.
  struct stat st;
  Progress progress;
  startProgress(progress, "Reading input", fstat(fd, &st) == 0 ? (uint64_t)st.st_size : 0, true);
  struct Ender {
    Progress &p;
    ~Ender() { endProgress(p); }
  } ender{progress};
  for (int cur = 0;; cur ^= 1) {
    if (got[cur] < 0) return ParallelResult::kFailed;
    if (got[cur] == 0) break;
    const unsigned char *buf = bufs[cur].data();
    size_t n = (size_t)got[cur];
    size_t first = nextRecordStart(buf, 0, n, before);
    // Stretches: the carry's rest [0, first), whole ones from first to last,
    // and the new carry from last on.
    std::vector<size_t> cuts{0};
    size_t last = n;
    if (first < n) {
      last = lastRecordStart(buf, first, n);
      if (last == n) last = first;
      cuts.push_back(first);
      for (size_t j = 1; j * plan.pieceBytes < last - first; j++) {
        size_t c = nextRecordStart(buf, std::max(first + j * plan.pieceBytes, cuts.back() + 1), last, before);
        if (c >= last) break;
        cuts.push_back(c);
      }
      if (last > cuts.back()) cuts.push_back(last);
    }
    cuts.push_back(n);
    size_t tasks = cuts.size() - 1;
    std::vector<std::unique_ptr<FastaScan>> scans(tasks);
    scans[0] = std::move(carry);
    parallelFor((int)tasks + 1, plan.threads, [&](int t) {
      if (t == 0) {
        got[cur ^ 1] = readFull(f.get(), bufs[cur ^ 1].data(), batch);
        return;
      }
      size_t i = (size_t)t - 1;
      if (!scans[i]) {
        scans[i].reset(new FastaScan);
        startScan(*scans[i], plan.form, false, plan.fourLetter);
        scans[i]->maxRuns = plan.maxRuns;
      }
      scanText(*scans[i], buf + cuts[i], cuts[i + 1] - cuts[i]);
    });
    updateProgress(progress, (uint64_t)(bgzf_tell(f.get()) >> 16));
    // Every stretch but the last has ended; the last is the next carry.
    if (plan.fourLetter) {
      std::vector<FastaScan *> ended;
      for (size_t i = 0; i + 1 < tasks; i++)
        if (!scans[i]->failed) ended.push_back(scans[i].get());
      drawInParallel(ended, merge.draw, plan.threads);
    }
    for (size_t i = 0; i + 1 < tasks; i++) mergeScan(merge, *scans[i]);
    carry = std::move(scans[tasks - 1]);
    if (merge.failed || carry->failed) return ParallelResult::kFailed;
    before = buf[n - 1];
  }
  mergeScan(merge, *carry);
  if (merge.failed) return ParallelResult::kFailed;
  memcpy(counts5, merge.counts5, sizeof merge.counts5);
  if (plan.fourLetter) *plan.drawState = merge.draw.state;
  return ParallelResult::kCounted;
}
