// The short names of motifs as databases write them into one field, split
// into the record's id and the factor's name, so that a motif can be shown
// as "CTCF (MA0139.1)".
#pragma once
#include <string>

// A header word that holds both: "MA0139.1_MA0139.1.CTCF" and
// "MA0139.1_CTCF" (GimmeMotifs) give the id "MA0139.1" and the name "CTCF".
// False, with nothing set, for any other word (an id such as "oligos_6nt_m1"
// is kept whole: its first part is not a database id).
bool splitJoinedId(const std::string &word, std::string *id, std::string *name);

// The factor of a HOMER name field: "CTCF(Zf)/CEBP-CTCF-ChIP-Seq/Homer"
// gives "CTCF" (up to the first '/', without a trailing "(family)"); a field
// without either is its own name.
std::string homerShortName(const std::string &field);

// A database id: letters, then digits, then at most one ".version"
// (MA0139.1, PB0001.1, M00001).
bool looksLikeDatabaseId(const std::string &word);
