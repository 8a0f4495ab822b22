#include "regions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bedfile.h"
#include "blocksource.h"
#include "encoding.h"
#include "fatal.h"
#include "genome.h"
#include "wordcount.h"

void countRegions(const char *genomeName, const char *bedName, int64_t *counts5, bool fourLetter) {
  FILE *f = openBlockStream(bedName);
  if (!f) errorExit("Could not open region file %s!", bedName);
  BedSource src{"Region file", bedName};
  std::vector<BedInterval> v = readBedFile(f, src);
  fclose(f);
  Genome g;
  openGenome(&g, genomeName);
  checkInGenome(v, g, src);
  // Owned so that a fatal error that returns (the fuzz build) does not leak it.
  std::unique_ptr<WordCounter> k(new WordCounter());
  k->fourLetter = fourLetter;
  DrawState draw;
  draw.state = idum;
  // An interval is fetched in pieces, so that a whole chromosome never has
  // to be held.
  const int64_t kPiece = 1 << 20;
  std::string bases;
  for (const BedInterval &b : v) {
    startLine(*k);
    for (int64_t at = b.start; at < b.end; at += kPiece) {
      int64_t end = std::min(at + kPiece, b.end);
      bases.clear();
      appendBases(g, b.chrom, at, end, &bases);
      countPiece(*k, (const unsigned char *)bases.data(), bases.size(), end == b.end);
      if (fourLetter) drawRuns(*k, draw, false);
    }
  }
  if (fourLetter) drawRuns(*k, draw, true);
  finishCounts(*k, counts5);
  if (fourLetter) {
    dropOtherWords(counts5);
    idum = draw.state;
  }
}
