/*
 * Builds the whole text in memory, order by order, then writes it in one call; each order is
 * normalised on its own over its ACGT words.
 */
#include "memebg.h"

#include "encoding.h"

std::string memeBgText(const int64_t *counts5) {
  std::string text;
  char line[64];
  for (int k = 0; k < 4; k++) {
    int len = k + 1, words = 1 << (2 * len);
    // Cell of each ACGT word in the radix-5 block: digits base 5, not 4.
    auto cell = [&](int w) {
      int idx = 0;
      // GT is w = 11, base-4 digits 2 and 3, so idx = 2 * 5 + 3 = 13 within its block.
      for (int j = len - 1; j >= 0; j--) idx = idx * 5 + ((w >> (2 * j)) & 3);
      return kFiveBlockStart[k] + idx;
    };
    int64_t total = 0;
    for (int w = 0; w < words; w++) total += counts5[cell(w)];
    // The added 0.1 per word keeps this above zero: with no counts, order 0 gives 0.1 / 0.4 = 0.25
    // each.
    double denominator = (double)total + 0.1 * (double)words;
    snprintf(line, sizeof line, "# order %d\n", k);
    text += line;
    for (int w = 0; w < words; w++) {
      char word[5];
      for (int j = 0; j < len; j++) word[j] = "ACGT"[(w >> (2 * (len - 1 - j))) & 3];
      word[len] = '\0';
      snprintf(line, sizeof line, "%s %.6e\n", word, ((double)counts5[cell(w)] + 0.1) / denominator);
      text += line;
    }
  }
  return text;
}

void printMemeBg(FILE *f, const int64_t *counts5) {
  std::string text = memeBgText(counts5);
  fwrite(text.data(), 1, text.size(), f);
}
