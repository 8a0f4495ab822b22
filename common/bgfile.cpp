#include "bgfile.h"

#include "fatal.h"

const char *const kBgFormatMessage = "Background frequency file doesn't have right format.";

void printBg(FILE *out, const double *bg) {
  // The rows of the table are consecutive in index order, so the writer's
  // nested context loops reduce to 85 runs of four cells.
  for (int row = 0; row < 85; row++) {
    const double *c = bg + 4 * row;
    fprintf(out, "%lf %lf %lf %lf \n", c[0], c[1], c[2], c[3]);
  }
}

std::string bgFormatText(const char *name) {
  std::string s = kBgFormatMessage;
  if (name) s += std::string("\n-f takes the model file that Vardel -o writes; ") + name + " is not one.";
  return s;
}

void readBgFreqLine(FILE *in, double *cells, const char *name) {
  // Blanks and the newline of the format match any run of white space, so
  // the reader sees four numbers, not lines. All four are required.
  int n = fscanf(in, "%lf %lf %lf %lf\n", &cells[0], &cells[1], &cells[2], &cells[3]);
  if (n != 4) errorExit("%s", bgFormatText(name).c_str());
}

void readBgFreq(FILE *in, double *bglog, const char *name) {
  for (int row = 0; row < 85; row++) readBgFreqLine(in, bglog + 4 * row, name);
  fclose(in);
}
