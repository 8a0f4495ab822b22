// Counting only some intervals of an indexed genome (--regions BED): each
// interval is one sequence line of its own, overlapping intervals are
// counted as often as they are given.
#pragma once
#include <cstdint>

// Zeroes the 780-cell five-letter table and adds the words of both strands
// of every interval of the BED file (plain or gzip) on the genome (plain or
// bgzip FASTA, its missing index built beside it when it can be). A bad
// line, a chromosome the genome lacks, an interval past its chromosome's end
// or a genome that cannot be read ends the run through errorExit.
// fourLetter: the earlier revision's reading (an interval whose first base is
// not A, C, G or T is left out, other letters are bases drawn from idum).
void countRegions(const char *genomeName, const char *bedName, int64_t *counts5, bool fourLetter = false);
