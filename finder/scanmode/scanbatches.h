// Scan mode's batches: the input streamed in batches of letters
// (input/fastastream), each split into tasks for the run's threads while
// one more task reads the next batch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fastastream.h"
#include "settings.h"
#include "threads.h"

// Window starts a task takes at most.
constexpr size_t kTaskLetters = 1 << 18;

// A run of window starts of one piece of a batch.
struct ScanTask {
  size_t piece;
  size_t from, starts;  // letters of the piece: starts from `from`, `starts` of them
  size_t readEnd;       // letters read, up to this (piece-relative)
};

// What a task found.
struct ScanTaskOut {
  std::string rows;            // in the row files' form
  std::vector<double> pvalues; // the rows'
  size_t badAt = SIZE_MAX;  // first letter no sequence line holds, as an index into the batch's letters
  int64_t counts[4] = {0, 0, 0, 0};
};

// Letters of a batch whose rows would take about 64 MiB, at bytesPerLetter
// (first guessed from the p-value cut, then measured): the batch shrinks
// with the number of motifs and the p-value cut, so that memory stays
// bounded.
size_t batchLetters(int threads, double bytesPerLetter);

// Tasks of at most kTaskLetters starts, smaller in a short batch so that
// every thread has some (about four a thread). A piece that goes on in the
// next batch leaves its last `carry` starts to it.
std::vector<ScanTask> splitBatch(const FastaBatch &b, size_t carry, int threads);

// Codes of a task's letters (scancodes.h) into *codes; the first letter no
// sequence line holds is noted in o->badAt.
void encodeTask(const FastaBatch &b, const ScanTask &t, std::vector<uint8_t> *codes, ScanTaskOut *o);

// A batch in which a task noted such a letter ends the run through
// errorExit, naming its line.
void checkLetters(const FastaBatch &b, const std::vector<ScanTaskOut> &outs, const Input *in);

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
    std::vector<ScanTaskOut> outs(tasks.size());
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
