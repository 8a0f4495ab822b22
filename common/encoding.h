// Base encoding of both strands, word counting and the random source.
#pragma once
#include <cstddef>
#include <cstdint>

// Markov table of counts: 340 cells, blocks of word length 1..4 at 0, 4, 20, 84.
constexpr int kMarkovCells = 340;
// Five-letter count table: 780 cells, radix 5, blocks at 0, 5, 30, 155.
constexpr int kFiveCells = 780;
// First cell of each block of the two tables.
constexpr int kBlockStart[4] = {0, 4, 20, 84};
constexpr int kFiveBlockStart[4] = {0, 5, 30, 155};

// The cell of a base code after a context of m bases (0..3), the context read
// as a base-4 number, its farthest base most significant.
constexpr int markovCell(int m, int context, int code) { return kBlockStart[m] + 4 * context + code; }

// Letter of each base code.
constexpr char kLetter[4] = {'A', 'C', 'G', 'T'};

// Code of each byte: A 0, C 1, G 2, T 3 in either case, everything else 4.
struct BaseTable {
  uint8_t code[256];
};
constexpr BaseTable makeBaseTable() {
  BaseTable t{};
  for (int i = 0; i < 256; i++) t.code[i] = 4;
  const char *upper = "ACGT", *lower = "acgt";
  for (int c = 0; c < 4; c++) t.code[(unsigned char)upper[c]] = t.code[(unsigned char)lower[c]] = (uint8_t)c;
  return t;
}
constexpr BaseTable kBaseCode = makeBaseTable();

// A byte that the end-of-line trim removes: a control character (0..31, DEL
// 127), such as the CR of a CRLF line end. Bytes 128..255 are text (UTF-8
// names); trimming them would merge names such as "caf\xc3\xa9" and "caf".
inline bool isTrimByte(unsigned char c) { return c < 32 || c == 127; }

// Trims the end of a NUL-terminated line in place of control characters
// (isTrimByte); returns the new length.
int mystrlen(char *line);

// Four-letter encoding of n characters. strand 1: forward codes at i;
// any other value: reverse complement (complement of character i at n-1-i).
// A character other than ACGT (met by the forward pass) is replaced by a base
// drawn with drand, written back into the text as an upper-case letter, so the
// reverse-complement pass that follows sees the same base.
void seqatoi(char *text, uint8_t *codes, int64_t n, int strand);

// The code of a base drawn for a replaced letter: one drand value, A below
// 0.25, then T, G and C by quarters.
uint8_t drawBase();

// The same from a random state of the caller's own (one advanced copy of
// idum), so that a stretch of text can draw before the ones ahead of it.
uint8_t drawBaseFrom(int32_t *state);

// Five-letter encoding: other characters get code 4. strand 0 asks for the
// reverse complement, any other value for the forward strand. Text unchanged.
void seqatoi5(const char *text, uint8_t *codes, int64_t n, int strand);

// Adds the words of 1..4 bases of codes[0..n) to a Markov table of counts
// (codes 0..3). The table is not cleared.
void countSeq(const uint8_t *codes, int64_t n, int64_t *table);

// The same for the five-letter count table (codes 0..4).
void countSeq5(const uint8_t *codes, int64_t n, int64_t *table);

// Random source state (Park-Miller minimal standard generator).
extern int32_t idum;

// Advances idum and returns a double strictly between 0 and 1.
double drand();

// drand on a state of the caller's own.
double drandFrom(int32_t *state);

// n successive drawBaseFrom(state) codes into codes[0..n): the same draws,
// taken four streams at a time.
void drawBasesFrom(int32_t *state, uint8_t *codes, size_t n);

// The state that `steps` calls of drandFrom leave after starting at state
// (1..2147483646): state times 16807^steps modulo 2147483647.
int32_t randAfter(int32_t state, uint64_t steps);

// Seeds idum from the microseconds of the wall clock (never 0).
void initRand();
