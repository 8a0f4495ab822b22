// Writes a deterministic restricted FASTA file of about the given size:
// records of varied length (100 bases to 2 million), some N runs.
//   gen_restricted_fasta BYTES SEED > file.fa
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: gen_restricted_fasta BYTES SEED\n");
    return 1;
  }
  long long target = atoll(argv[1]);
  std::mt19937_64 rng(strtoull(argv[2], nullptr, 10));
  static const char kBases[] = "ACGT";
  std::string line;
  long long written = 0;
  for (int rec = 0; written < target; rec++) {
    // Lengths spread over four orders of magnitude.
    long long len = 100 + (long long)(rng() % 2000) * (long long)(1 + rng() % 1000);
    if (len > target - written) len = target - written > 100 ? target - written : 100;
    line.resize((size_t)len);
    for (long long i = 0; i < len;) {
      uint64_t r = rng();
      if ((r & 0xFFF) == 0) {  // an N run now and then
        long long run = 1 + (long long)((r >> 12) % 5000);
        for (; run > 0 && i < len; run--) line[(size_t)i++] = 'N';
        continue;
      }
      for (int k = 0; k < 30 && i < len; k++, r >>= 2) line[(size_t)i++] = kBases[r & 3];
    }
    if (line[0] == 'N') line[0] = 'A';
    int h = printf(">chr%d_%lld\n", rec, len);
    fwrite(line.data(), 1, line.size(), stdout);
    putchar('\n');
    written += h + len + 1;
  }
  return 0;
}
