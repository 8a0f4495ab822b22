// Where an input sequence lies on the genome when its name says so: the
// names "chr1:1000-1200" that bedtools getfasta, samtools faidx and
// --write-fasta give the sequences they cut out of a genome. BED outputs
// put the sites of such sequences on the genome; other names stay the
// sequence's own coordinates.
#pragma once
#include <cstdint>
#include <string>

struct NamedPlace {
  std::string chrom;
  int64_t start = 0;     // genome position of the sequence's first base, from 0
  int64_t end = 0;       // one past its last
  bool reverse = false;  // the sequence is the genome's reverse strand ("(-)")
};

// The place named by a sequence's name (its first word; bedtools' "name::"
// before it and "(+)" or "(-)" after it allowed) when the named span is as
// long as the sequence: end - start bases for bedtools' and --write-fasta's
// 0-based starts, end - start + 1 for samtools' 1-based ones (which tells the
// two apart). False for any other name.
bool placeFromName(const std::string &name, int64_t length, NamedPlace *p);

// A site of `width` bases starting at sequence position `start` (from 0) on
// the strand `reverse`, on the genome: its first genome position and strand.
void siteOnGenome(const NamedPlace &p, int64_t start, int width, bool reverse, int64_t *at, bool *onReverse);

// A name for tables and BED's first column: the name's first word, or
// "seqN" (N its number in the file, from 1) for a sequence whose name is
// empty or begins with a blank, so that no line has an empty field.
std::string firstWordOrNumber(const std::string &name, int64_t number);
