// Motif files in the formats motif databases come in, told apart by their
// content: MEME minimal motif format (version 4 and 5), JASPAR (">ID name"
// then "A [ counts ]" rows), raw .pfm (a ">" header then rows of numbers, in
// either layout), TRANSFAC (P0/PO matrices, "//" between records) and HOMER
// .motif (">consensus<TAB>name<TAB>threshold", rows of probabilities).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "motifmatrix.h"

enum MotifFormat { kFormatMeme, kFormatJaspar, kFormatPfm, kFormatTransfac, kFormatHomer };

// Total pseudocount added to every position of a matrix of counts, a quarter
// to each base: p = (n + 0.25) / (N + 1). Rows that already sum to 1 (within
// kProbabilityTolerance) are probabilities and are only rescaled.
constexpr double kCountPseudocount = 1.0;
constexpr double kProbabilityTolerance = 0.02;

// Widest motif accepted: the scanner's exact score distribution grows with
// the width.
constexpr int kMaxMotifColumns = 100;

// Reads every motif of the text of a motif file. False on the first
// malformed record, with *error the one-line message naming the file
// (`name`) and the line; a text without any motif is refused too.
bool parseMotifText(const std::string &text, const char *name, std::vector<MotifMatrix> *out,
                    std::string *error, MotifFormat *format = nullptr);

// Reads a motif file (plain or gzip, "-" standard input) the same way; a file
// that cannot be read is refused with "Can't open motif file NAME.".
bool readMotifFile(const char *name, std::vector<MotifMatrix> *out, std::string *error);
