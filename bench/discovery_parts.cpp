// Times the parts of discovery on a FASTA file, on one thread: the masking
// of low-complexity stretches of every sequence, and the count and ranking
// of the words of 6 to 8 bases against controls (one shuffle of each
// sequence keeping its words of 3 letters, made before the clock starts).
// Prints "mask SECONDS words SECONDS masked BASES of BASES" and the best
// words.
//   discovery_parts FILE.fa
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dust.h"
#include "shuffle.h"
#include "wordseeds.h"

static std::vector<std::vector<uint8_t>> readFasta(const char *path) {
  std::ifstream in(path);
  std::vector<std::vector<uint8_t>> seqs;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>') {
      seqs.emplace_back();
      continue;
    }
    if (seqs.empty()) seqs.emplace_back();
    for (char c : line) {
      char l = (char)(c | 32);
      seqs.back().push_back(l == 'a' ? 0 : l == 'c' ? 1 : l == 'g' ? 2 : l == 't' ? 3 : 4);
    }
  }
  return seqs;
}

static double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: discovery_parts FILE.fa\n");
    return 1;
  }
  std::vector<std::vector<uint8_t>> pos = readFasta(argv[1]), ctl;
  for (size_t k = 0; k < pos.size(); k++) {
    ctl.emplace_back(pos[k].size());
    RandomStream r = controlStream(1, k, 0);
    kletShuffle(pos[k].data(), (int64_t)pos[k].size(), 3, &r, ctl.back().data());
  }
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::vector<uint8_t>> pm, cm;
  int64_t masked = 0, bases = 0;
  for (const std::vector<uint8_t> &s : pos) {
    pm.push_back(dustMask(s.data(), (int)s.size()));
    masked += maskedBases(pm.back());
    bases += (int64_t)s.size();
  }
  for (const std::vector<uint8_t> &s : ctl) cm.push_back(dustMask(s.data(), (int)s.size()));
  double maskTime = since(t0);
  MaskedSeqs p, c;
  for (size_t k = 0; k < pos.size(); k++) {
    p.seqs.codes.push_back(pos[k].data());
    p.seqs.lens.push_back((int)pos[k].size());
    p.masks.push_back(pm[k].data());
    c.seqs.codes.push_back(ctl[k].data());
    c.seqs.lens.push_back((int)ctl[k].size());
    c.masks.push_back(cm[k].data());
  }
  auto t1 = std::chrono::steady_clock::now();
  std::vector<EnrichedWord> words = enrichedWords(p, c);
  double wordTime = since(t1);
  printf("mask %.3f words %.3f masked %lld of %lld\n", maskTime, wordTime, (long long)masked, (long long)bases);
  for (const EnrichedWord &w : words)
    printf("  %-8s %lld/%lld log10p %.1f\n", wordText(w).c_str(), (long long)w.hits, (long long)w.controlHits,
           w.log10p);
  return 0;
}
