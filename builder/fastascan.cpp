#include "fastascan.h"

#include <cstdio>
#include <cstring>

#include "fatal.h"
#include "progress.h"

void startScan(FastaScan &s, FastaForm form, bool echo) {
  s.form = form;
  s.echo = echo;
  s.state = FastaScan::kLineStart;
  s.pending = s.inRecord = s.failed = false;
  s.bytes = 0;
  s.echoMessage = nullptr;
  s.k = WordCounter();
}

// A format error at the line starting at p: echoed from there in echo mode,
// else the end of the scan.
static bool formatError(FastaScan &s, const char *message) {
  if (!s.echo) {
    s.failed = true;
    return false;
  }
  if (s.progress) endProgress(*s.progress);
  s.state = FastaScan::kEcho;
  s.echoMessage = message;
  return true;
}

// The state of a line by its first byte c.
static bool classifyLine(FastaScan &s, unsigned char c) {
  bool base = c != 0 && strchr("ACGNTacgnt", c);
  if (c == '>') {
    if (s.form == FastaForm::kOrdinary) {
      s.inRecord = true;
      startLine(s.k);  // the record's lines are counted as one
      s.state = FastaScan::kIgnore;
    } else if (s.pending) {
      return formatError(s, "Input not in FASTA format 1.");
    } else {
      s.pending = true;
      s.state = FastaScan::kIgnore;
    }
  } else if (s.form == FastaForm::kOrdinary && s.inRecord) {
    s.state = FastaScan::kSequence;
  } else if (base) {
    if (s.form == FastaForm::kOrdinary || !s.pending) return formatError(s, "Input not in FASTA format 2.");
    s.pending = false;
    s.state = FastaScan::kSequence;
    startLine(s.k);
  } else {
    s.state = FastaScan::kIgnore;
  }
  return true;
}

bool scanText(FastaScan &s, const unsigned char *p, size_t n) {
  if (s.failed) return false;
  s.bytes += n;
  const unsigned char *end = p + n;
  while (p < end) {
    const unsigned char *nl = (const unsigned char *)memchr(p, '\n', (size_t)(end - p));
    const unsigned char *lineEnd = nl ? nl : end;
    if (s.state == FastaScan::kLineStart && !classifyLine(s, *p)) return false;
    // A NUL byte ends the text of its line.
    const unsigned char *nul = (const unsigned char *)memchr(p, 0, (size_t)(lineEnd - p));
    const unsigned char *textEnd = nul ? nul : lineEnd;
    if (s.state == FastaScan::kSequence) {
      // Trailing control bytes of every line are dropped; in ordinary FASTA
      // the record's next line then goes on where this one ended.
      countPiece(s.k, p, (size_t)(textEnd - p), nul || nl);
      if (nul) s.state = FastaScan::kIgnore;
    } else if (s.state == FastaScan::kEcho) {
      fwrite(p, 1, (size_t)(textEnd - p), stderr);
      if (nul) s.state = FastaScan::kEchoDone;
      else if (nl) { fputc('\n', stderr); s.state = FastaScan::kEchoDone; }
    }
    if (s.state == FastaScan::kEchoDone) errorExit("%s", s.echoMessage);
    if (!nl) break;
    p = nl + 1;
    s.state = FastaScan::kLineStart;
  }
  return true;
}

void endScan(FastaScan &s) {
  if (s.state == FastaScan::kEcho) errorExit("%s", s.echoMessage);
}

void mergeScan(ScanMerge &m, FastaScan &s) {
  if (s.bytes == 0) return;
  // Only a restricted stretch after the first starts with a header that a
  // pending one contradicts; an ordinary one never leaves a header pending.
  if (s.failed || m.pending) m.failed = true;
  m.pending = s.pending;
  if (m.failed) return;
  int64_t c[780];
  finishCounts(s.k, c);
  for (int i = 0; i < 780; i++) m.counts5[i] += c[i];
}
