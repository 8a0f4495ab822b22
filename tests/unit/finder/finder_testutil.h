// Helpers of the Tolvex unit tests: streams made of text, captured output,
// argument vectors and a settings record with the program's defaults.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "encoding.h"
#include "fatal_throw.h"
#include "motif.h"
#include "optiontable.h"
#include "readinput.h"

// A readable stream holding the text.
inline FILE *textStream(const std::string &s) {
  FILE *f = tmpfile();
  fwrite(s.data(), 1, s.size(), f);
  rewind(f);
  return f;
}

// An output stream whose text can be read back at any time.
struct Capture {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  ~Capture() {
    if (f) fclose(f);
    free(buf);
  }
  std::string text() {
    fflush(f);
    return std::string(buf, len);
  }
};

// A writable argument vector for parseInput (which rewrites argv[0]).
struct Args {
  std::vector<std::string> words;
  std::vector<char *> ptrs;
  explicit Args(std::vector<std::string> w) : words(std::move(w)) {
    words.insert(words.begin(), "Tolvex-under-test");
    for (std::string &s : words) ptrs.push_back(&s[0]);
    ptrs.push_back(nullptr);
  }
  int argc() const { return (int)words.size(); }
  char **argv() { return ptrs.data(); }
};

// The defaults of the command line, without any file.
inline Input defaultInput() {
  Input in{};
  in.width = optionDefault('w');
  in.topSeq = optionDefault('t');
  in.mtfCand = optionDefault('s');
  in.reportNum = optionDefault('r');
  in.refineIter = optionDefault('n');
  in.local = optionDefault('l');
  in.scanCut = std::log(10.0 * in.width);
  return in;
}

// The sequences of a list, in order.
inline std::vector<Seq *> seqList(Seq *head) {
  std::vector<Seq *> v;
  for (; head; head = head->next) v.push_back(head);
  return v;
}

// The codes of a strand as letters.
inline std::string letters(const uint8_t *codes, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "ACGT"[codes[i]];
  return s;
}

// A model file whose order-0 row is the given probabilities and every other
// row equal probabilities.
inline std::string modelText(const double p[4]) {
  std::string s;
  char buf[64];
  for (int row = 0; row < 85; row++) {
    for (int b = 0; b < 4; b++) {
      snprintf(buf, sizeof buf, "%lf ", std::log(row == 0 ? p[b] : 0.25));
      s += buf;
    }
    s += "\n";
  }
  return s;
}

// Motifs made by a test, freed when it ends.
struct Motifs {
  std::vector<Motif *> made;
  Motif *make(int width) {
    Motif *m;
    initMotif(&m, width);
    made.push_back(m);
    return m;
  }
  Motifs() = default;
  Motifs(const Motifs &) = delete;
  Motifs &operator=(const Motifs &) = delete;
  ~Motifs() {
    for (Motif *m : made) freeMotif(m);
  }
};

// A sequence list read by a test, freed when it ends.
struct SeqOwner {
  Seq *head = nullptr;
  SeqOwner() = default;
  SeqOwner(const SeqOwner &) = delete;
  SeqOwner &operator=(const SeqOwner &) = delete;
  ~SeqOwner() { freeSeqs(head); }
};

// The error of reading text as the input file (isInput 1, "in.fa") or as a
// background file (0, "bg.fa"), or "" when it is read.
inline std::string readError(const std::string &text, int isInput) {
  Input in = defaultInput();
  in.seqFileName = "in.fa";
  in.bgSeqFileName = "bg.fa";
  SeqOwner seqs;
  int64_t counts[kMarkovCells];
  try {
    readSeqFile(textStream(text), isInput, isInput ? &seqs.head : nullptr, counts, &in, 2);
  } catch (const FatalError &e) {
    return e.what();
  }
  return "";
}
