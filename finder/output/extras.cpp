/*
 * Makes the files that accompany the text report, in two phases. writeExtraOutputs fills and
 * finishes the staged files, and commitExtraOutputs puts them in place afterwards, so an error
 * during writing comes before the first replacement. Logo files are opened here, since their
 * number depends on the motifs shown; the other files arrive already open. makeLogoDir only
 * prepares their directory.
 */
#include "extras.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cmdline.h"
#include "columns.h"
#include "fatal.h"
#include "html.h"
#include "logo.h"
#include "meme.h"
#include "provenance.h"
#include "output.h"
#include "outputplace.h"
#include "sites.h"
#include "summary.h"

bool makeLogoDir(const char *dir) {
  struct stat st;
  if (*dir == '\0') {
    errno = ENOENT;
    return false;
  }
  // EEXIST is let through because the path may already be a usable directory; stat then decides,
  // following a symbolic link to its target. Creating files in a directory takes both write and
  // search permission, hence the two flags in the access call below.
  if ((mkdir(dir, 0777) != 0 && errno != EEXIST) || stat(dir, &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return access(dir, W_OK | X_OK) == 0;
}

std::string logoFileName(const char *dir, int rank, bool reverse) {
  return std::string(dir) + "/logo" + std::to_string(rank) + (reverse ? "_rc.svg" : ".svg");
}

static void finish(StagedOutput &s, const char *what) {
  if (!finishStaged(&s)) errorExit("Write error: the %s could not be written completely.", what);
}

static void writeLogoFile(StagedOutput &s, const std::string &path,
                          const std::vector<std::array<double, 4>> &p, int sites, const std::string &desc) {
  if (!openStaged(&s, path.c_str())) {
    if (errno == ENOMEM) outOfMemory();
    if (isPlantedLink(path.c_str())) errorExit("%s", plantedLinkMessage(path.c_str()).c_str());
    errorExit("Can't open logo file %s.\n%s", path.c_str(), openFailure(path.c_str(), errno).c_str());
  }
  std::string svg = logoSvg(p, sites, true, desc);
  fwrite(svg.data(), 1, svg.size(), s.f);
  if (!finishStaged(&s))
    errorExit("Write error: the logo file %s could not be written completely.", path.c_str());
}

bool wantsStats(const ExtraOutputs &x, const Input *in) {
  // Every extra output shows the statistics' motifs: a file is the same
  // whichever others are asked for.
  (void)in;
  return x.meme.f || x.html.f || x.summary.f || x.sites.f || x.sitesBed.f || x.logoDir;
}

void writeExtraOutputs(ExtraOutputs &x, const Input *in, const std::vector<Motif *> &shown,
                       const RunStats *stats, const Seq *seqs, const double *bglog,
                       const KnownMatches *known, const RunNotes *notes) {
  if (x.meme.f) {
    writeMeme(x.meme.f, in, shown, stats, bglog, known);
    finish(x.meme, "MEME motif file");
  }
  if (x.sites.f) {
    writeSites(x.sites.f, in, shown, seqs, x.spans, stats);
    finish(x.sites, "site table");
  }
  if (x.sitesBed.f) {
    writeSitesBed(x.sitesBed.f, in, shown, seqs, x.spans, stats);
    finish(x.sitesBed, "site BED file");
  }
  if (x.html.f) {
    writeHtml(x.html.f, in, shown, stats, seqs, bglog, known, notes);
    finish(x.html, "HTML report");
  }
  // writeSummary takes the statistics by reference, so a null pointer has to be stopped here.
  if (x.summary.f && stats) {
    writeSummary(x.summary.f, in, *stats, known, notes);
    finish(x.summary, "summary table");
  }
  if (x.logoDir) {
    std::string desc = provenanceLine(provenance(in));
    // Two slots per motif, forward then reverse complement: r = 1 fills slots 2 and 3 and, with
    // ranks from 1, names logo2.svg and logo2_rc.svg. Sizing the vector before the loop means no
    // slot moves while a file is being written.
    x.logos.resize(2 * shown.size());
    for (size_t r = 0; r < shown.size(); r++) {
      // The columns must be read with the motif's own width, which can differ from the run's
      // in->width.
      Input at = motifSettings(in, stats, shown[r]);
      std::vector<std::array<double, 4>> p = columnProbs(shown[r], &at, true);
      int sites = shown[r]->siteNum;
      std::string d = desc + "; motif " + std::to_string(r + 1) + " " + shown[r]->con;
      writeLogoFile(x.logos[2 * r], logoFileName(x.logoDir, (int)r + 1, false), p, sites, d);
      writeLogoFile(x.logos[2 * r + 1], logoFileName(x.logoDir, (int)r + 1, true), reverseComplement(p),
                    sites, d + ", reverse complement");
    }
  }
}

static void commit(StagedOutput &s, const std::string &what) {
  if (!commitStaged(&s)) errorExit("Write error: the %s could not be written completely.", what.c_str());
}

// The members are passed on without asking whether they were requested, so commitStaged has to
// succeed for an output that was not opened. Call this after writeExtraOutputs, which fills
// x.logos; without --logos that vector is empty and the loop does nothing.
void commitExtraOutputs(ExtraOutputs &x) {
  commit(x.meme, "MEME motif file");
  commit(x.sites, "site table");
  commit(x.html, "HTML report");
  commit(x.summary, "summary table");
  commit(x.sitesBed, "site BED file");
  commit(x.fasta, "FASTA file");
  commit(x.scanBed, "BED file");
  commit(x.enrichTsv, "enrichment table");
  commit(x.scanSummary, "scan summary");
  for (StagedOutput &s : x.logos) commit(s, "logo file " + s.target);
}
