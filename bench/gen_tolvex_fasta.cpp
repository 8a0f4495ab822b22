// Writes a deterministic FASTA input for Tolvex: N sequences of L bases
// (A, C, G, T only), a planted 12-base motif with two random changes in
// every third sequence, so the search has something to find.
//   gen_tolvex_fasta N L SEED > file.fa
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: gen_tolvex_fasta N L SEED\n");
    return 1;
  }
  long n = atol(argv[1]);
  long len = atol(argv[2]);
  if (n < 1 || len < 1) {
    fprintf(stderr, "gen_tolvex_fasta: N and L must be positive\n");
    return 1;
  }
  std::mt19937_64 rng(strtoull(argv[3], nullptr, 10));
  static const char kBases[] = "ACGT";
  const std::string motif = "TGACGTCATGCA";
  std::string line((size_t)len, 'A');
  for (long s = 0; s < n; s++) {
    // 32 bases from each engine output, two bits each.
    for (long i = 0; i < len;) {
      uint64_t r = rng();
      for (int k = 0; k < 32 && i < len; k++, r >>= 2) line[(size_t)i++] = kBases[r & 3];
    }
    if (s % 3 == 0 && len >= (long)motif.size()) {
      size_t at = (size_t)(rng() % (uint64_t)(len - (long)motif.size() + 1));
      std::string site = motif;
      for (int c = 0; c < 2; c++) site[rng() % site.size()] = kBases[rng() & 3];
      line.replace(at, site.size(), site);
    }
    printf(">seq%ld\n%s\n", s, line.c_str());
  }
  return 0;
}
