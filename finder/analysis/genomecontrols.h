// Controls cut from the genome of a --peaks run: windows as long as the
// positives and in the same GC bins, away from every peak window, so that
// their composition is the genome's own and none holds a site of the peaks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "partcontrols.h"
#include "bedfile.h"
#include "genome.h"

constexpr int kGcBins = 50;                // bins of 2 % GC
constexpr double kGenomeMostOther = 0.1;   // a control holds at most this share of N (other letters)
constexpr int kGenomeAttempts = 1000;      // windows tried for each control at most

// The GC bin (0 .. kGcBins - 1) of codes 0..4 (4 left out), -1 without a base.
int gcBin(const uint8_t *codes, int len);

// Genomic controls of a part: copies of each positive (at most `most`,
// taken from positives spread evenly over the part, as makeControls does),
// each the first of up to kGenomeAttempts windows drawn from its own stream
// (seed, its positive's index, its copy and the part's tag; a sequence
// picked by its length, a start uniform on it) that has the positive's
// length, its GC bin (any bin for a positive without a base), at most
// kGenomeMostOther of other letters and overlaps none of `avoid`. A control
// no attempt gave is left out. Letters read as the input is (maskLower).
// where gets each control's window. Returns how many were asked for.
int64_t genomicControls(const Genome &g, const std::vector<GenomeSpan> &avoid, const CodeSeqs &positives,
                        int copies, int64_t most, uint64_t seed, uint64_t part, bool maskLower,
                        PartControls *out, std::vector<GenomeSpan> *where);
