// Whether a genome's .fai index still describes the genome: an index made
// before the genome was edited reads windows at the old offsets (the next
// header's text taken as bases), and an empty or cut index hides sequences
// the genome has.
#pragma once

// The index was last changed in an earlier second than the genome (or the
// .gzi than the genome): HTSlib's rule for its other indexes.
bool indexIsOlder(const char *genome, const char *index);

// Every entry of the .fai text `fai` fits the genome file: its sequence
// starts after a header line of its name, its lines end where the entry says
// and its last base is followed by a line end or the end of the file; and
// nothing but blank lines follows the last sequence. gzi (null for a plain
// file) is the bgzip index used to read a compressed genome by offset. Up to
// 10 000 entries spread over the index are checked (a thousand for bgzip),
// the last one always. False also when an index cannot be read or parsed.
bool indexFitsGenome(const char *genome, const char *fai, const char *gzi);
