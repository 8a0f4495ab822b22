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

std::string logoFileName(const char *dir, int rank, bool reverse) {
  return std::string(dir) + "/logo" + std::to_string(rank) + (reverse ? "_rc.svg" : ".svg");
}

static void finish(StagedOutput &s, const char *what) {
  if (!finishStaged(&s)) errorExit("Write error: the %s could not be written completely.", what);
}

static void writeLogoFile(StagedOutput &s, const std::string &path,
                          const std::vector<std::array<double, 4>> &p, int sites) {
  if (!openStaged(&s, path.c_str())) {
    if (errno == ENOMEM) outOfMemory();
    errorExit("Can't open logo file %s.", path.c_str());
  }
  std::string svg = logoSvg(p, sites, true);
  fwrite(svg.data(), 1, svg.size(), s.f);
  if (!finishStaged(&s))
    errorExit("Write error: the logo file %s could not be written completely.", path.c_str());
}

void writeExtraOutputs(ExtraOutputs &x, const Input *in, const std::vector<Motif *> &reported,
                       const Seq *seqs, const double *bglog) {
  if (x.meme.f) {
    writeMeme(x.meme.f, in, reported, bglog);
    finish(x.meme, "MEME motif file");
  }
  if (x.sites.f) {
    writeSites(x.sites.f, in, reported);
    finish(x.sites, "site table");
  }
  if (x.html.f) {
    writeHtml(x.html.f, in, reported, seqs, bglog);
    finish(x.html, "HTML report");
  }
  if (x.logoDir) {
    x.logos.resize(2 * reported.size());
    for (size_t r = 0; r < reported.size(); r++) {
      std::vector<std::array<double, 4>> p = columnProbs(reported[r], in, true);
      int sites = reported[r]->siteNum;
      writeLogoFile(x.logos[2 * r], logoFileName(x.logoDir, (int)r + 1, false), p, sites);
      writeLogoFile(x.logos[2 * r + 1], logoFileName(x.logoDir, (int)r + 1, true), reverseComplement(p), sites);
    }
  }
}

static void commit(StagedOutput &s, const std::string &what) {
  if (!commitStaged(&s)) errorExit("Write error: the %s could not be written completely.", what.c_str());
}

void commitExtraOutputs(ExtraOutputs &x) {
  commit(x.meme, "MEME motif file");
  commit(x.sites, "site table");
  commit(x.html, "HTML report");
  for (StagedOutput &s : x.logos) commit(s, "logo file " + s.target);
}
