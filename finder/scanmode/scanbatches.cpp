/*
 * Sizes the batches, cuts each into tasks that overlap by the carry, and encodes the letters of
 * each task. A task only notes a bad letter. checkLetters reports it after the batch's tasks are
 * done, so the earliest one is named whichever thread finished first.
 */
#include "scanbatches.h"

#include <algorithm>

#include "records.h"
#include "scancodes.h"

// Expected bytes of site lines a batch may make.
constexpr double kBatchOutputBytes = 64.0 * (1 << 20);

size_t batchLetters(int threads, double bytesPerLetter) {
  double want = std::min((double)threads * 4.0 * kTaskLetters, kBatchOutputBytes / std::max(bytesPerLetter, 1e-12));
  return (size_t)std::max(want, 4096.0);
}

std::vector<ScanTask> splitBatch(const FastaBatch &b, size_t carry, int threads) {
  std::vector<ScanTask> tasks;
  const size_t taskLetters =
      std::max<size_t>(4096, std::min(kTaskLetters, b.letters.size() / (4 * (size_t)std::max(threads, 1)) + 1));
  for (size_t k = 0; k < b.pieces.size(); k++) {
    const SeqPiece &p = b.pieces[k];
    size_t len = p.end - p.begin;
    // A piece that goes on, with 100 letters and a carry of 9, gives 91 starts, 0 to 90; one no
    // longer than the carry gives no task.
    size_t starts = p.last ? len : len > carry ? len - carry : 0;
    for (size_t from = 0; from < starts; from += taskLetters) {
      size_t n = std::min(taskLetters, starts - from);
      tasks.push_back({k, from, n, std::min(len, from + n + carry)});
    }
  }
  return tasks;
}

void encodeTask(const FastaBatch &b, const ScanTask &t, std::vector<uint8_t> *codes, ScanTaskOut *o) {
  const SeqPiece &p = b.pieces[t.piece];
  size_t n = t.readEnd - t.from;
  codes->resize(n);
  size_t bad = encodeLetters(b.letters.data() + p.begin + t.from, n, codes->data());
  if (bad < n) o->badAt = p.begin + t.from + bad;
}

void checkLetters(const FastaBatch &b, const std::vector<ScanTaskOut> &outs, const Input *in) {
  size_t bad = SIZE_MAX;
  for (const ScanTaskOut &o : outs) bad = std::min(bad, o.badAt);
  if (bad != SIZE_MAX) notSequence(kInputFile, batchLine(b, bad), in);
}
