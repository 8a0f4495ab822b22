/*
 * Turns a peak list into FASTA text held in memory and a stream over it. loadPeaks drives the
 * rest: it reads the peaks, checks summits when the first line has ten columns, ranks them, and
 * checks them against the genome. Then it makes two passes: the first computes each window and the
 * exact text size, the second fetches bases and writes records in the same order. Entry k of spans
 * therefore describes record k of the text.
 */
#include "peaks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fatal.h"
#include "buildseqs.h"
#include "genome.h"
#include "memorylimit.h"
#include "sequenceline.h"

RankBy rankByName(const char *name) {
  static const struct {
    const char *name;
    RankBy r;
  } kNames[] = {{"signal", kRankSignal}, {"pvalue", kRankPvalue}, {"qvalue", kRankQvalue},
                {"score", kRankScore},   {"order", kRankOrder}};
  // The match is exact and case-sensitive, so "Signal" finds nothing.
  for (const auto &n : kNames)
    if (strcmp(n.name, name) == 0) return n.r;
  return kRankDefault;
}

// narrowPeak is BED6+4.
static bool isNarrowPeak(const std::vector<BedInterval> &v) { return !v.empty() && v[0].columns == 10; }

namespace {
struct RankColumn {
  int column;
  const char *what;
  // A pointer to member, so that the column check, the error text and the sort all use the same
  // field.
  double BedInterval::*value;
};
}  // namespace

std::vector<BedInterval> rankPeaks(std::vector<BedInterval> v, RankBy rankBy, const BedSource &src) {
  // The first line alone decides: 10 columns rank by signal, 6 by score, 3 by file order, and so
  // does an empty list. A later, shorter line is then refused below.
  if (rankBy == kRankDefault)
    rankBy = isNarrowPeak(v) ? kRankSignal : !v.empty() && v[0].columns >= 5 ? kRankScore : kRankOrder;
  if (rankBy == kRankOrder) return v;
  RankColumn c = rankBy == kRankSignal   ? RankColumn{7, "signalValue", &BedInterval::signal}
                 : rankBy == kRankPvalue ? RankColumn{8, "pValue", &BedInterval::pvalue}
                 : rankBy == kRankQvalue ? RankColumn{9, "qValue", &BedInterval::qvalue}
                                         : RankColumn{5, "score", &BedInterval::score};
  for (const BedInterval &b : v) {
    if (b.columns < c.column)
      badBedLine(src, b.line, "too few columns to rank by " + std::string(c.what) + " (column " +
                                  std::to_string(c.column) + ")");
    // A NaN compares false with everything, which breaks the strict weak ordering std::stable_sort
    // requires, so it has to be refused before the sort.
    if (std::isnan(b.*c.value))
      badBedLine(src, b.line, std::string(c.what) + " (column " + std::to_string(c.column) +
                                  ") is not a number");
  }
  std::stable_sort(v.begin(), v.end(),
                   [&](const BedInterval &a, const BedInterval &b) { return a.*c.value > b.*c.value; });
  return v;
}

GenomeSpan peakWindow(const BedInterval &b, bool useSummit, int size, int64_t chromLen, bool *clipped) {
  *clipped = false;
  if (size == 0) return {b.chrom, b.start, b.end};
  int64_t centre = useSummit && b.summit >= 0 ? b.start + b.summit : b.start + (b.end - b.start) / 2;
  // With start 1000, summit 30 and size 100 the centre is 1030 and the window 980 to 1080, end
  // exclusive. An odd size has equally many bases on both sides of the centre; an even one has one
  // more before it.
  int64_t start = centre - size / 2, end = start + size;
  if (start < 0 || end > chromLen) *clipped = true;
  // A cut window is shorter, not shifted back to full size: a centre at 20 with size 100 gives 0
  // to 70.
  return {b.chrom, std::max<int64_t>(start, 0), std::min(end, chromLen)};
}

// narrowPeak's summit must lie inside its interval: a summit past the end
// is a file whose columns were shifted or mixed up.
static void checkSummits(const std::vector<BedInterval> &v, const BedSource &src) {
  for (const BedInterval &b : v) {
    if (b.columns < 10) badBedLine(src, b.line, "too few columns for narrowPeak (10 needed)");
    if (!b.hasSummit) badBedLine(src, b.line, "summit (column 10) is not a whole number or -1");
    // The summit is an offset from the start, so an interval of 200 bases takes 0 to 199; -1 means
    // none and passes.
    if (b.summit >= 0 && b.summit >= b.end - b.start)
      badBedLine(src, b.line, "summit " + std::to_string(b.summit) + " is outside its interval");
  }
}

static std::string headerOf(const GenomeSpan &w) {
  return ">" + w.chrom + ":" + std::to_string(w.start) + "-" + std::to_string(w.end) + "\n";
}

const size_t kLine = 60;

// The FASTA text's bytes for a window: its header and its lines of 60.
static size_t recordBytes(const GenomeSpan &w) {
  size_t n = (size_t)(w.end - w.start);
  // One newline for each started line: 100 bases take 2, 120 also 2, 121 take 3. This must agree
  // with what appendRecord writes, or the reserved size is wrong.
  return headerOf(w).size() + n + (n + kLine - 1) / kLine;
}

static void appendRecord(std::string *text, const Genome &g, const GenomeSpan &w, std::string *bases) {
  *text += headerOf(w);
  bases->clear();
  appendBases(g, w.chrom, w.start, w.end, bases);
  // As in an -i file, such a line is no sequence (the FASTA written out
  // would be refused).
  if (firstNonSequenceByte(bases->data(), bases->size()) < bases->size())
    errorExit("Genome file %s holds a tab or a digit in %s:%lld-%lld: not a FASTA sequence.", g.name,
              w.chrom.c_str(), (long long)w.start, (long long)w.end);
  for (size_t at = 0; at < bases->size(); at += kLine) {
    // append stops at the end of bases, so the last line may be shorter than 60.
    text->append(*bases, at, kLine);
    *text += '\n';
  }
}

FILE *loadPeaks(PeakInput *p, std::vector<GenomeSpan> *spans) {
  BedSource src{"Peak file", p->name};
  std::vector<BedInterval> v = readBedFile(p->file, src);
  fclose(p->file);
  p->file = nullptr;
  bool narrow = isNarrowPeak(v);
  if (narrow) checkSummits(v, src);
  v = rankPeaks(std::move(v), p->rankBy, src);
  Genome g;
  openGenome(&g, p->genome);
  checkInGenome(v, g, src);
  // The windows first, the peaks then given back: a peak's line costs more
  // than its window, and the text is made to its exact size, so that many
  // peaks take little beyond their bases.
  spans->reserve(v.size());
  size_t bytes = 0;
  for (const BedInterval &b : v) {
    bool clipped;
    GenomeSpan w = peakWindow(b, narrow, p->size, chromLength(g, b.chrom), &clipped);
    p->clipped += clipped;
    if (w.end <= w.start) continue;
    // Counted before the push, which moves the chromosome name out of w.
    bytes += recordBytes(w);
    spans->push_back(std::move(w));
  }
  std::vector<BedInterval>().swap(v);
  spans->shrink_to_fit();
  if (p->recordWidth > 0) {
    uint64_t need = bytes;
    // The text stays in memory beside the records, so their needs are added to its bytes. The
    // header counts without its newline.
    for (const GenomeSpan &w : *spans)
      need += recordNeed((uint64_t)(w.end - w.start), headerOf(w).size() - 1, p->recordWidth, p->recordLetters);
    checkMemoryNeed(need, (std::to_string(spans->size()) + " peak windows").c_str(),
                    "give fewer peaks or a smaller --size");
  }
  p->windows = (int64_t)spans->size();
  p->fasta.reserve(bytes);
  std::string bases;
  for (const GenomeSpan &w : *spans) appendRecord(&p->fasta, g, w, &bases);
  // Every window writes at least a header, so the text is empty only when no window was kept.
  if (p->fasta.empty()) errorExit("No sequences in input sequence file.");
  // The stream reads the string's own buffer, so p->fasta must stay alive and unchanged until the
  // stream is closed.
  FILE *f = fmemopen(&p->fasta[0], p->fasta.size(), "r");
  if (!f) outOfMemory();
  return f;
}
