/*
 * Keeps a scan's rows in temporary files and turns them into the final table and BED file. Rows
 * are stored as a fixed record and three strings, in input order within a file, and a heap merges
 * the files into one order. Beside them the p-values are counted, in memory and, past a limit, in
 * sorted run files. The q-values need all of these counts, so writeScanRows works them out before
 * it reads the rows back.
 */
#include "scantable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <unistd.h>

#include "fatal.h"
#include "output.h"
#include "seqplace.h"
#include "textbuf.h"

namespace {

// A row's fixed part in the files; the three strings follow it.
struct RowRecord {
  int64_t seq, start, bedStart;
  double p;
  int32_t matrix, width, bedScore;
  uint32_t headLen, siteLen, chromLen;
  uint8_t bed, bedReverse;
};

void put(std::string *s, const void *p, size_t n) { s->append(static_cast<const char *>(p), n); }

// Sorts the pending p-values, folds equal ones into counts and merges these into distinct, which
// stays ascending without duplicates: pending 0.02, 0.01, 0.02 and distinct 0.02 three times give
// 0.01 once and 0.02 five times.
void compact(PValueCounts *c) {
  if (c->pending.empty()) return;
  std::sort(c->pending.begin(), c->pending.end());
  std::vector<std::pair<double, uint64_t>> runs;
  for (double p : c->pending)
    if (!runs.empty() && runs.back().first == p)
      runs.back().second++;
    else
      runs.push_back({p, 1});
  c->pending.clear();
  // Merged in place: the counts take no more than their own room.
  size_t old = c->distinct.size();
  c->distinct.insert(c->distinct.end(), runs.begin(), runs.end());
  // Assigning a new vector frees the memory before the merge, which clear would not.
  runs = std::vector<std::pair<double, uint64_t>>();
  std::inplace_merge(c->distinct.begin(), c->distinct.begin() + (long)old, c->distinct.end(),
                     [](const std::pair<double, uint64_t> &a, const std::pair<double, uint64_t> &b) {
                       return a.first < b.first;
                     });
  size_t kept = 0;
  for (size_t i = 0; i < c->distinct.size(); i++)
    if (kept > 0 && c->distinct[kept - 1].first == c->distinct[i].first)
      c->distinct[kept - 1].second += c->distinct[i].second;
    else
      c->distinct[kept++] = c->distinct[i];
  c->distinct.resize(kept);
}

struct PartReader {
  FILE *f;
  RowRecord r;
  std::string head, site, chrom;
};

// Only an end of file before the first byte means no more rows; a record or string cut short ends
// the run.
bool readRow(PartReader *pr) {
  size_t got = fread(&pr->r, 1, sizeof pr->r, pr->f);
  if (got == 0 && feof(pr->f)) return false;
  if (got != sizeof pr->r) errorExit("Can't read back the scan's rows from the temporary file.");
  auto text = [&](std::string *s, uint32_t n) {
    s->resize(n);
    if (n && fread(&(*s)[0], 1, n, pr->f) != n) errorExit("Can't read back the scan's rows from the temporary file.");
  };
  text(&pr->head, pr->r.headLen);
  text(&pr->site, pr->r.siteLen);
  text(&pr->chrom, pr->r.chromLen);
  return true;
}

}  // namespace

void appendScanRow(std::string *rows, const ScanRow &r) {
  RowRecord k;
  // Zeroes the padding too, as the record is written out byte for byte.
  memset(&k, 0, sizeof k);
  k.seq = r.seq, k.start = r.start, k.bedStart = r.bedStart, k.p = r.p;
  k.matrix = r.matrix, k.width = r.width, k.bedScore = r.bedScore;
  k.headLen = (uint32_t)r.head.size(), k.siteLen = (uint32_t)r.site.size(), k.chromLen = (uint32_t)r.chrom.size();
  k.bed = (uint8_t)r.bed, k.bedReverse = r.bedReverse;
  put(rows, &k, sizeof k);
  rows->append(r.head);
  rows->append(r.site);
  rows->append(r.chrom);
}

// The counts held in memory go to a run file of their own, largest first.
static void spillCounts(PValueCounts *c) {
  FILE *f = openRowFile();
  for (size_t k = c->distinct.size(); k-- > 0;)
    if (fwrite(&c->distinct[k], sizeof c->distinct[k], 1, f) != 1)
      errorExit("Write error: the scan's p-values could not be kept in a temporary file (TMPDIR).");
  if (fflush(f) != 0 || fseek(f, 0, SEEK_SET) != 0)
    errorExit("Write error: the scan's p-values could not be kept in a temporary file (TMPDIR).");
  c->runs.push_back(f);
  c->distinct = std::vector<std::pair<double, uint64_t>>();
}

void addPValue(PValueCounts *c, double p) {
  c->pending.push_back(p);
  c->total++;
  if (c->pending.size() >= (1u << 20)) {
    compact(c);
    if (c->distinct.size() > c->most) spillCounts(c);
  }
}

// Walks the p-values from the largest down, taking the lowest p * total / rank so far, and keeps
// one step per printed text. For 0.01, 0.02, 0.02 and 0.5 it meets 0.5 * 4 / 4 = 0.5, then 0.02 *
// 4 / 3 = 0.0267, then 0.01 * 4 / 1 = 0.04, which stays at 0.0267; the steps start at 0.01 and
// 0.5. The counts are used up by the call.
QSteps benjaminiHochberg(PValueCounts *c) {
  compact(c);
  // Every distinct p-value with its count, largest first: from memory, or
  // merged from the runs.
  std::vector<FILE *> runs;
  runs.swap(c->runs);
  // Once some counts were spilled the rest must be too, as next reads either memory or the runs,
  // not both.
  if (!runs.empty() && !c->distinct.empty()) {
    spillCounts(c);
    runs.push_back(c->runs.back());
    c->runs.clear();
  }
  std::vector<std::pair<double, uint64_t>> head(runs.size());
  std::vector<bool> live(runs.size());
  for (size_t k = 0; k < runs.size(); k++) live[k] = fread(&head[k], sizeof head[k], 1, runs[k]) == 1;
  size_t inMemory = c->distinct.size();
  auto next = [&](std::pair<double, uint64_t> *v) {
    if (runs.empty()) {
      if (inMemory == 0) return false;
      *v = c->distinct[--inMemory];
      return true;
    }
    double top = -1;
    for (size_t k = 0; k < runs.size(); k++)
      if (live[k]) top = std::max(top, head[k].first);
    if (top < 0) return false;
    *v = {top, 0};
    // One p-value may lie in several runs; its counts must be summed, as its rows share one rank.
    for (size_t k = 0; k < runs.size(); k++)
      while (live[k] && head[k].first == top) {
        v->second += head[k].second;
        live[k] = fread(&head[k], sizeof head[k], 1, runs[k]) == 1;
      }
    return true;
  };
  QSteps q;
  uint64_t rank = c->total;  // rows with a p-value of at most the current one
  double lowest = 1;
  std::array<char, 16> text;
  std::pair<double, uint64_t> v;
  while (next(&v)) {
    double x = v.first * (double)c->total / (double)rank;
    lowest = std::min(lowest, x);
    snprintf(text.data(), text.size(), "%.3g\t", lowest);
    if (q.text.empty() || strcmp(q.text.back().data(), text.data()) != 0) {
      q.text.push_back(text);
      q.lowest.push_back(v.first);
    }
    // The step reaches down to the smallest p-value that prints the same text.
    q.lowest.back() = v.first;
    rank -= v.second;
  }
  for (FILE *f : runs) fclose(f);
  std::reverse(q.lowest.begin(), q.lowest.end());
  std::reverse(q.text.begin(), q.text.end());
  c->distinct.clear();
  c->total = 0;
  return q;
}

const char *qText(const QSteps &q, double p) {
  // Finds the last step whose lowest is at most p: with steps from 0.01 and 0.5, 0.02 takes the
  // first. The steps must not be empty.
  size_t k = (size_t)(std::upper_bound(q.lowest.begin(), q.lowest.end(), p) - q.lowest.begin());
  return q.text[k > 0 ? k - 1 : 0].data();
}

FILE *openRowFile() {
  const char *dir = getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tolvex-rows-XXXXXX";
  int fd = mkstemp(&path[0]);
  if (fd < 0)
    errorExit("Can't make a temporary file for the scan's rows in %s: %s (set TMPDIR to a folder with room).",
              dir && *dir ? dir : "/tmp", strerror(errno));
  // The name goes at once, and the system frees the file when its last descriptor closes, however
  // the run ends.
  unlink(path.c_str());
  FILE *f = fdopen(fd, "w+b");
  if (!f) outOfMemory();
  return f;
}

// Calls onRow(reader) for every row of the files, merged into input
// order (sequence, start, matrix); closes the files.
template <class OnRow>
static void mergeRows(const std::vector<FILE *> &parts, OnRow onRow) {
  std::vector<PartReader> readers(parts.size());
  // The queue puts its greatest element on top, so ordering by later brings up the earliest row.
  auto later = [&](size_t a, size_t b) {
    const RowRecord &x = readers[a].r, &y = readers[b].r;
    if (x.seq != y.seq) return x.seq > y.seq;
    if (x.start != y.start) return x.start > y.start;
    return x.matrix > y.matrix;
  };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> next(later);
  for (size_t k = 0; k < parts.size(); k++) {
    readers[k].f = parts[k];
    if (fflush(parts[k]) != 0 || fseek(parts[k], 0, SEEK_SET) != 0)
      errorExit("Write error: the scan's rows could not be kept in the temporary file.");
    if (readRow(&readers[k])) next.push(k);
  }
  while (!next.empty()) {
    // k leaves the queue before its row is replaced: the comparison reads readers[k].r, and
    // changing it inside would break the heap's order.
    size_t k = next.top();
    next.pop();
    onRow(readers[k]);
    if (readRow(&readers[k])) next.push(k);
  }
  for (FILE *f : parts) fclose(f);
}

void combineRowFiles(std::vector<FILE *> *parts, size_t most) {
  // A limit of 32 merges at the 32nd file and goes on with one, so the open files stay bounded.
  if (parts->size() < most) return;
  FILE *all = openRowFile();
  std::string bytes;
  mergeRows(*parts, [&](const PartReader &pr) {
    put(&bytes, &pr.r, sizeof pr.r);
    bytes += pr.head;
    bytes += pr.site;
    bytes += pr.chrom;
    if (bytes.size() > (1 << 20)) {
      if (fwrite(bytes.data(), 1, bytes.size(), all) != bytes.size())
        errorExit("Write error: the scan's rows could not be kept in a temporary file (TMPDIR).");
      bytes.clear();
    }
  });
  if (fwrite(bytes.data(), 1, bytes.size(), all) != bytes.size())
    errorExit("Write error: the scan's rows could not be kept in a temporary file (TMPDIR).");
  parts->assign(1, all);
}

void writeScanRows(const std::vector<FILE *> &parts, PValueCounts *counts,
                   const std::unordered_map<int64_t, int64_t> &lengths, const std::vector<MotifMatrix> &motifs,
                   FILE *table, FILE *bed) {
  QSteps q = benjaminiHochberg(counts);
  std::string text, bedText;
  auto flush = [](std::string *s, FILE *f, size_t above) {
    if (s->size() > above) {
      fwrite(s->data(), 1, s->size(), f);
      s->clear();
    }
  };
  mergeRows(parts, [&](const PartReader &pr) {
    const RowRecord &r = pr.r;
    text += pr.head;
    // The q text ends in its own tab, so the site can follow directly.
    text += qText(q, r.p);
    text += pr.site;
    text += '\n';
    flush(&text, table, 1 << 20);
    if (bed && r.bed != ScanRow::kNoBed) {
      std::string chrom = pr.chrom;
      int64_t start = r.bedStart;
      bool reverse = r.bedReverse;
      if (r.bed == ScanRow::kPlacedAtEnd) {
        NamedPlace place;
        auto len = lengths.find(r.seq);
        // A name that gives no place, or a sequence without a noted length, keeps the start within
        // the sequence.
        if (len != lengths.end() && placeFromName(pr.chrom, len->second, &place)) {
          siteOnGenome(place, r.start, r.width, r.bedReverse, &start, &reverse);
          chrom = place.chrom;
        } else {
          chrom = firstWordOrNumber(pr.chrom, r.seq + 1);
          start = r.start;
        }
      }
      // BED counts from 0 and leaves the end out: a site placed in its own sequence at start 99,
      // width 10, gives 99 and 109, where the table has 100 and 109.
      appendf(bedText, "%s\t%lld\t%lld\t%s\t%d\t%c\n", chrom.c_str(), (long long)start, (long long)start + r.width,
              motifs[(size_t)r.matrix / 2].id.c_str(), r.bedScore, reverse ? '-' : '+');
      flush(&bedText, bed, 1 << 20);
    }
  });
  flush(&text, table, 0);
  if (bed) flush(&bedText, bed, 0);
}
