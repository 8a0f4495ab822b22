// A genome FASTA read by region through HTSlib's faidx: plain or bgzip, with
// its .fai (and, for bgzip, .gzi) index. Bases come as stored: soft-masked
// (lower-case) runs stay lower case.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bedfile.h"

struct GenomeIndex;  // HTSlib's faidx_t

struct Genome {
  const char *name = nullptr;
  GenomeIndex *fai = nullptr;
  Genome() = default;
  Genome(const Genome &) = delete;
  Genome &operator=(const Genome &) = delete;
  ~Genome();
};

// Opens the genome file `name`. A missing index is built beside it when its
// folder is writable (put in place only once complete); otherwise, and for a
// file compressed with plain gzip (which cannot be read by region), and for a
// file that cannot be read as FASTA, the run ends through errorExit with a
// message that says what to do.
void openGenome(Genome *g, const char *name);

// The length of a sequence of the genome, or -1 when it has none of that name.
int64_t chromLength(const Genome &g, const std::string &chrom);

// Every sequence of the genome with its length, in the order of its index.
std::vector<std::pair<std::string, int64_t>> genomeSequences(const Genome &g);

// Every interval's chromosome is in the genome and its end within it; else
// the run ends naming the interval's line.
void checkInGenome(const std::vector<BedInterval> &v, const Genome &g, const BedSource &src);

// Appends bases [start, end) of chrom (which must be in the genome) to *out.
// A failed read ends the run through errorExit.
void appendBases(const Genome &g, const std::string &chrom, int64_t start, int64_t end,
                 std::string *out);

