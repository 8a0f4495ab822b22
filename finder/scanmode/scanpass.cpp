/*
 * Runs one batch of motifs over the whole input, which it opens and streams through eachBatch in
 * three steps. The first, before a batch's tasks start, may build the lookup tables. The second
 * encodes, scans and makes rows on the threads, writing only to its own task's output. The third,
 * on the calling thread, gathers lengths, rows and p-values into the shared ScanRows, so it needs
 * no lock.
 */
#include "scanpass.h"

#include <algorithm>
#include <unistd.h>

#include "fastastream.h"
#include "fatal.h"
#include "scanbatches.h"
#include "scaninput.h"
#include "scanrows.h"

// Letters of input below which a batch of motifs is scanned without its
// lookup tables (they take longer to build than the windows to score).
constexpr uint64_t kLettersForTables = 1 << 15;

void scanMotifBatch(const ScanPlan &plan, ScanSet *set, size_t first, ScanRows *rows) {
  const Input *in = plan.in;
  const int threads = plan.threads;
  uint64_t letters = 0;
  FILE *part = openRowFile();
  rows->parts.push_back(part);
  FastaStream s;
  int fd = plan.spooled >= 0 ? dup(plan.spooled) : openScanInput(in, *plan.files);
  if (fd < 0) errorExit("Can't open input sequence file.");
  // dup shares its offset with plan.spooled, which the spooling or the pass before left at the
  // end.
  if (plan.spooled >= 0) lseek(fd, 0, SEEK_SET);
  openFastaStream(s, fd, in, plan.carry, batchLetters(threads, (double)set->mats.size() * in->scanP * kRowBytes));
  eachBatch(s, threads, plan.carry, in,
            [&](const FastaBatch &b) {
              letters += b.letters.size();
              // Letters are summed over the batches, so a long input gets its tables even when its
              // first batch is short.
              if (set->firstHalf.empty() && letters > kLettersForTables) buildScanTables(set, threads);
            },
            [&](const FastaBatch &b, const ScanTask &t, ScanTaskOut *o) {
              std::vector<uint8_t> codes;
              encodeTask(b, t, &codes, o);
              std::vector<ScanHit> hits;
              scanCodes(*set, codes.data(), (int64_t)codes.size(), (int64_t)t.starts, &hits);
              makeRows(*set, *plan.motifs, first, b, t, codes.data(), hits, plan.bed, *plan.spans, o);
            },
            [&](const FastaBatch &b, const std::vector<ScanTaskOut> &outs) {
              rows->any = rows->any || !b.letters.empty();
              // Only a sequence begun in an earlier batch is noted, when its last piece comes:
              // offset 1000 and 500 letters give a length of 1500.
              for (const SeqPiece &p : b.pieces)
                if (p.last && p.offset > 0) rows->lengths[p.seq] = p.offset + (int64_t)(p.end - p.begin);
              size_t bytes = 0;
              for (const ScanTaskOut &o : outs) bytes += o.rows.size();
              // Rows longer than guessed (long names) make the batches
              // after the next one shorter.
              if (!b.letters.empty() && bytes > 0)
                s.batchLetters = std::min(s.batchLetters, batchLetters(threads, (double)bytes / (double)b.letters.size()));
              for (const ScanTaskOut &o : outs) {
                if (fwrite(o.rows.data(), 1, o.rows.size(), part) != o.rows.size())
                  errorExit("Write error: the scan's rows could not be kept in a temporary file (TMPDIR).");
                for (double p : o.pvalues) addPValue(&rows->counts, p);
              }
            });
  close(fd);
  if (!rows->any) errorExit("No sequences in input sequence file.");
}
