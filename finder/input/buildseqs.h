// The records of the input file made into sequences: both strands' codes,
// room for the window scores and seed flags, and the word counts, built on
// several threads; letters other than ACGT draw their bases in file order in
// between.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

#include "records.h"
#include "seq.h"
#include "settings.h"

// Limits of one record: a longer text is "Input sequence too long.", a
// larger block is treated as a failed allocation. Tests lower them.
struct RecordLimits {
  int64_t maxLen = INT_MAX;
  size_t maxBlock = SIZE_MAX;
};

// The bytes the record of a sequence of len bases and a header of nameLen
// takes in the search (not a top sequence's seed flags): what the memory a
// run needs is worked out from before it is read.
uint64_t recordNeed(uint64_t len, uint64_t nameLen, int width, bool letters);

// Makes a Seq for each of recs[0..n) on up to `threads` threads, each in a
// block of its own within one mapping for all of them, draws the bases of other
// letters in file order, adds the words of both strands to counts, appends
// the records in order at *tail (at *head when the list is empty) and adds
// them to in->seqNum. A record that fails ends the run through errorExit
// with the message of the first failing record in file order; none of the
// records is then kept.
void buildSeqs(const RecordText *recs, size_t n, Input *in, int threads, int64_t *counts,
               Seq **head, Seq **tail, const RecordLimits &limits = RecordLimits());
