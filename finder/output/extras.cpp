#include "extras.h"

#include <cerrno>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fatal.h"
#include "html.h"
#include "logo.h"
#include "meme.h"
#include "output.h"
#include "report.h"
#include "sites.h"

bool makeLogoDir(const char *dir) {
  struct stat st;
  return *dir != '\0' && (mkdir(dir, 0777) == 0 || errno == EEXIST) && stat(dir, &st) == 0 &&
         S_ISDIR(st.st_mode) && access(dir, W_OK | X_OK) == 0;
}

std::vector<std::array<double, 4>> columnProbs(Motif *m, const Input *in, bool normalise) {
  calcBlkLog(m->cells, m->siteNum, in->width, in->pseudo, in->pseudoSum);
  std::vector<std::array<double, 4>> p((size_t)in->width);
  for (int i = 0; i < in->width; i++) {
    double sum = 0;
    for (int b = 0; b < 4; b++) sum += p[i][b] = exp(m->cells[i][b].logp);
    if (normalise)
      for (double &x : p[i]) x /= sum;
  }
  return p;
}

std::vector<std::array<double, 4>> reverseComplement(const std::vector<std::array<double, 4>> &p) {
  size_t w = p.size();
  std::vector<std::array<double, 4>> r(w);
  for (size_t i = 0; i < w; i++)
    for (int b = 0; b < 4; b++) r[i][b] = p[w - 1 - i][3 - b];
  return r;
}

std::string tableDegenerate(Motif *m, const Input *in, bool reverse) {
  int w = in->width;
  calcBlkLog(m->cells, m->siteNum, w, in->pseudo, in->pseudoSum);
  std::string s((size_t)w, 'N');
  for (int i = 0; i < w; i++) {
    int base, set;
    columnLetters(m->cells[i], -100, &base, &set);
    if (reverse)
      s[w - 1 - i] = kRevDegenerate[set];
    else
      s[i] = kDegenerate[set];
  }
  return s;
}

std::array<double, 4> backgroundFreqs(const double *bglog) {
  std::array<double, 4> f;
  double sum = 0;
  for (int b = 0; b < 4; b++) sum += f[b] = exp(bglog[b]);
  for (double &x : f) x /= sum;
  return f;
}

static void finish(FILE *f, const char *what) {
  if (!closeChecked(f)) errorExit("Write error: the %s could not be written completely.", what);
}

static void writeLogoFile(const std::string &path, const std::vector<std::array<double, 4>> &p,
                          int sites) {
  FILE *f = fopen(path.c_str(), "w");
  if (!f && errno == ENOMEM) outOfMemory();
  if (!f) errorExit("Can't open logo file %s.", path.c_str());
  std::string svg = logoSvg(p, sites, true);
  fwrite(svg.data(), 1, svg.size(), f);
  if (!closeChecked(f))
    errorExit("Write error: the logo file %s could not be written completely.", path.c_str());
}

void writeExtraOutputs(const ExtraOutputs &x, const Input *in, const std::vector<Motif *> &reported,
                       const Seq *seqs, const double *bglog) {
  if (x.memeFile) {
    writeMeme(x.memeFile, in, reported, bglog);
    finish(x.memeFile, "MEME motif file");
  }
  if (x.sitesFile) {
    writeSites(x.sitesFile, in, reported);
    finish(x.sitesFile, "site table");
  }
  if (x.htmlFile) {
    writeHtml(x.htmlFile, in, reported, seqs, bglog);
    finish(x.htmlFile, "HTML report");
  }
  if (x.logoDir) {
    for (size_t r = 0; r < reported.size(); r++) {
      std::vector<std::array<double, 4>> p = columnProbs(reported[r], in, true);
      std::string stem = std::string(x.logoDir) + "/logo" + std::to_string(r + 1);
      writeLogoFile(stem + ".svg", p, reported[r]->siteNum);
      writeLogoFile(stem + "_rc.svg", reverseComplement(p), reported[r]->siteNum);
    }
  }
}
