#include "fastastream.h"

#include <algorithm>
#include <cstring>

#include "encoding.h"
#include "linescan.h"
#include "records.h"
#include "sequenceline.h"

constexpr size_t kReadBytes = 1 << 20;

void openFastaStream(FastaStream &s, int fd, const Input *in, size_t carry, size_t batchLetters) {
  s = FastaStream();
  openBlockSource(s.src, fd);
  s.fd = fd;
  s.in = in;
  s.carry = carry;
  s.batchLetters = batchLetters;
  s.buf.resize(kReadBytes);
}

// More bytes at the end of the buffer, after moving what is left to its
// start. False at the end of the file.
static bool fill(FastaStream &s) {
  if (s.used > 0) {
    memmove(s.buf.data(), s.buf.data() + s.used, s.have - s.used);
    s.have -= s.used;
    s.used = 0;
  }
  if (s.have == s.buf.size()) return true;
  ssize_t n = readBlock(s.src, s.buf.data() + s.have, s.buf.size() - s.have);
  if (n < 0) readFailed(1, s.in);
  if (n == 0) return false;
  s.have += (size_t)n;
  if (s.atStart && s.have >= 3) {
    checkByteOrderMark(reinterpret_cast<const char *>(s.buf.data()), s.have, 1, s.in);
    s.atStart = false;
  }
  return true;
}

static size_t trimmed(const unsigned char *p, size_t n) {
  while (n > 0 && isTrimByte(p[n - 1])) n--;
  return n;
}

static void finishName(std::string &name) {
  name.resize(trimmed(reinterpret_cast<const unsigned char *>(name.data()), name.size()));
  for (char &c : name)
    if (isTrimByte((unsigned char)c)) c = ' ';
}

bool nextFastaBatch(FastaStream &s, FastaBatch *b) {
  if (s.state < 0) return false;  // done
  b->letters.clear();
  b->pieces.clear();
  b->names.clear();
  b->lines.clear();
  b->firstSeq = s.seqs > 0 ? s.seqs - 1 : 0;
  if (s.seqs > 0) {
    // The carried letters of the sequence still open.
    b->names.push_back(s.name);
    b->pieces.push_back({s.seqs - 1, s.nextOffset, 0, 0, false});
  }
  bool eof = false;
  bool fresh = false;  // the sequence line just begun has no letters yet
  if (s.state == 2) b->lines.push_back({0, s.line});  // a line going on from the last batch
  std::vector<char> &letters = b->letters;
  // The letters the last batch carried; the buffer keeps its size from batch
  // to batch (no new pages to fault in).
  letters.reserve(s.batchLetters + s.buf.size());
  letters.insert(letters.end(), s.tailLetters.begin(), s.tailLetters.end());
  s.tailLetters.clear();
  if (!b->pieces.empty()) {
    b->pieces.back().end = letters.size();
    b->pieces.back().offset -= (int64_t)letters.size();
  }
  // At least one letter past the carried ones, so that a carry as long as
  // the batch still moves on through the file.
  const size_t least = std::max(s.batchLetters, letters.size() + 1);
  while (letters.size() < least) {
    if (s.used == s.have && !fill(s)) {
      eof = true;
      break;
    }
    unsigned char *p = s.buf.data() + s.used;
    size_t n = s.have - s.used;
    if (s.state == 0) {
      s.line++;
      if (p[0] == '>') {
        if (!b->pieces.empty() && b->pieces.back().seq == s.seqs - 1) b->pieces.back().last = true;
        s.seqs++;
        s.name.clear();
        s.nextOffset = 0;
        s.state = 1;
        s.used++;
        continue;
      }
      s.state = s.seqs == 0 ? 3 : 2;
      fresh = true;
    }
    // The line's end and its first NUL in one scan.
    LineScan l = scanLine(reinterpret_cast<const char *>(p), n);
    bool nl = l.end < n;
    if (!nl && (s.used > 0 || s.have < s.buf.size())) {
      // Part of a line: read on, unless the file ends here. A buffer that
      // is full but not of this line alone is refilled first, so that
      // control characters the edge cut from their line end are not taken
      // for letters.
      if (fill(s)) continue;
      p = s.buf.data() + s.used;
      n = s.have - s.used;
      l = scanLine(reinterpret_cast<const char *>(p), n);
    }
    bool ends = nl || s.have < s.buf.size();  // else the buffer is full of one line
    size_t len = l.end;
    size_t take = len;
    // A NUL ends the line's text: what follows it, up to the line's end, is
    // dropped.
    size_t text = s.textEnded ? 0 : l.textEnd;
    if (l.textEnd < len) s.textEnded = true;
    if (s.state == 1) {
      if (s.name.size() < kMaxNameBytes)
        s.name.append(reinterpret_cast<char *>(p), std::min(text, kMaxNameBytes - s.name.size()));
      if (ends) {
        finishName(s.name);
        b->names.push_back(s.name);
        b->pieces.push_back({s.seqs - 1, 0, letters.size(), letters.size(), false});
      }
    } else {
      size_t keep = trimmed(p, text);
      // A part that ends in control characters keeps them back: they may end
      // the line (unless its text has ended).
      if (!ends && !s.textEnded) take = keep = keep > 0 ? keep : len;
      if (s.state == 3) {
        if (firstNonSequenceByte(reinterpret_cast<char *>(p), keep) < keep) notSequence(kInputFile, s.line, s.in);
      } else if (keep > 0) {
        if (fresh) b->lines.push_back({letters.size(), s.line});
        fresh = false;
        letters.insert(letters.end(), reinterpret_cast<char *>(p), reinterpret_cast<char *>(p) + keep);
        b->pieces.back().end = letters.size();
        s.nextOffset += (int64_t)keep;
      }
    }
    s.used += take + (nl ? 1 : 0);
    if (ends) {
      s.state = 0;
      s.textEnded = false;
    }
  }
  if (eof) {
    if (s.state == 1) {  // a header at the very end, without its newline
      finishName(s.name);
      b->names.push_back(s.name);
      b->pieces.push_back({s.seqs - 1, 0, letters.size(), letters.size(), false});
    }
    if (!b->pieces.empty()) b->pieces.back().last = true;
    s.state = -1;
    return !b->pieces.empty();
  }
  // The open sequence goes on: its last letters start the next batch.
  SeqPiece &open = b->pieces.back();
  size_t from = open.end - std::min(s.carry, open.end - open.begin);
  s.tailLetters.assign(letters.begin() + (long)from, letters.begin() + (long)open.end);
  return true;
}

uint64_t batchLine(const FastaBatch &b, size_t at) {
  auto it = std::upper_bound(b.lines.begin(), b.lines.end(), std::make_pair(at, UINT64_MAX));
  return it == b.lines.begin() ? (b.lines.empty() ? 0 : b.lines.front().second) : std::prev(it)->second;
}
