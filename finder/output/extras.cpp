#include "extras.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "columns.h"
#include "fatal.h"
#include "html.h"
#include "logo.h"
#include "meme.h"
#include "output.h"
#include "sites.h"

bool makeLogoDir(const char *dir) {
  struct stat st;
  return *dir != '\0' && (mkdir(dir, 0777) == 0 || errno == EEXIST) && stat(dir, &st) == 0 &&
         S_ISDIR(st.st_mode) && access(dir, W_OK | X_OK) == 0;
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
                       const Seq *seqs, const double *bglog, const KnownMatches *known) {
  if (x.meme.f) {
    writeMeme(x.meme.f, in, reported, bglog, known);
    finish(x.meme, "MEME motif file");
  }
  if (x.sites.f) {
    writeSites(x.sites.f, in, reported);
    finish(x.sites, "site table");
  }
  if (x.html.f) {
    writeHtml(x.html.f, in, reported, seqs, bglog, known);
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
  commit(x.scanBed, "BED file");
  for (StagedOutput &s : x.logos) commit(s, "logo file " + s.target);
}
