#include "genome.h"

#include <cstdlib>
#include <cstring>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cmdline.h"
#include "fatal.h"
#include "genomeindex.h"
#include "outputplace.h"
#include "stagedoutput.h"

struct GenomeIndex {
  faidx_t *fai;
};

Genome::~Genome() {
  if (fai) {
    // The wrapper owns the HTSlib handle, so both are released, the handle first.
    fai_destroy(fai->fai);
    delete fai;
  }
}

static bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

static std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  // A bare name lies in the current folder. For "/x" the part before the slash is empty, so the
  // root is returned by name.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// How the file is compressed, as HTSlib sees it; false when it cannot be
// opened at all.
static bool compressionOf(const char *name, htsCompression *c) {
  htsFile *fp = hts_open(name, "r");
  if (!fp) return false;
  *c = hts_get_format(fp)->compression;
  hts_close(fp);
  return true;
}

// A bgzip file without its end block, or (readAll) one that does not read to
// its end: cut short or damaged.
static bool compressedAndCut(const char *name, bool readAll = true) {
  BGZF *z = bgzf_open(name, "r");
  if (!z) return false;
  bool cut = bgzf_compression(z) == bgzf && bgzf_check_EOF(z) == 0;
  std::vector<char> buf(1 << 16);
  ssize_t r = 0;
  while (readAll && !cut && (r = bgzf_read(z, buf.data(), buf.size())) > 0) {
  }
  if (!cut && r < 0) cut = true;
  bgzf_close(z);
  return cut;
}

// HTSlib writes the index into a hidden temporary beside its name (its link
// followed), put in place only once it is complete: a run
// stopped meanwhile, or an index that would be written in place (a link to
// a device, a folder where no new file can be made), never leaves a
// half-written or empty index under its name.
static void buildIndex(const char *name, const std::string &fai, const std::string *gzi) {
  StagedOutput faiOut, gziOut;
  if (!openStaged(&faiOut, fai.c_str()) || faiOut.temp.empty() || (gzi && (!openStaged(&gziOut, gzi->c_str()) ||
                                                                           gziOut.temp.empty()))) {
    discardStaged(&faiOut);
    discardStaged(&gziOut);
    errorExit("Can't write the index of genome file %s beside it.", name);
  }
  bool ok = fai_build3(name, faiOut.temp.c_str(), gzi ? gziOut.temp.c_str() : nullptr) == 0;
  ok = finishStaged(&faiOut) && ok;
  if (gzi) ok = finishStaged(&gziOut) && ok;
  if (!ok) {
    discardStaged(&faiOut);
    discardStaged(&gziOut);
    if (compressedAndCut(name)) errorExit("Genome file %s is truncated or corrupt: it cannot be indexed.", name);
    errorExit("Genome file %s cannot be indexed: it is not FASTA whose lines have one length "
              "within each sequence.", name);
  }
  if (!commitStaged(&faiOut) || (gzi && !commitStaged(&gziOut)))
    errorExit("Can't write the index of genome file %s beside it.", name);
}

// Where an index is to be written: its folder, its link followed.
static bool indexWritable(const std::string &index) {
  std::string dest;
  bool planted;
  if (!followOutputLinks(index.c_str(), &dest, &planted)) return false;
  return access(folderOf(dest).c_str(), W_OK | X_OK) == 0;
}

void openGenome(Genome *g, const char *name) {
  hts_set_log_level(HTS_LOG_OFF);  // every failure gets our own one line
  g->name = name;
  htsCompression c;
  if (!compressionOf(name, &c)) errorExit("Can't read genome file %s.", name);
  if (c == gzip) {
    std::string stem(name);
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, ".gz") == 0) stem.resize(stem.size() - 3);
    errorExit("Genome file %s is compressed with gzip, which cannot be read by region: recompress "
              "it with bgzip (zcat %s | bgzip > %s).", name, shellQuoted(name).c_str(),
              shellQuoted(stem + ".bgz").c_str());
  }
  if (c != no_compression && c != bgzf) errorExit("Can't read genome file %s.", name);
  std::string fai = std::string(name) + ".fai", gzi = std::string(name) + ".gzi";
  bool bgzip = c == bgzf;
  const char *gziName = bgzip ? gzi.c_str() : nullptr;
  // A bgzip file without its end-of-file block was cut short.
  if (bgzip && compressedAndCut(name, false))
    errorExit("Genome file %s is truncated or corrupt: its bgzip end-of-file block is missing.", name);
  bool missing = !exists(fai) || (bgzip && !exists(gzi));
  // An index older than the genome, or one whose offsets do not fit it, was
  // made of another file: made again where it can be written, else refused.
  const char *stale = nullptr;  // the index found not to match
  if (!missing && bgzip && indexIsOlder(name, gziName)) stale = gziName;
  if (!missing && (indexIsOlder(name, fai.c_str()) || !indexFitsGenome(name, fai.c_str(), gziName)))
    stale = fai.c_str();
  if (missing || stale) {
    if (!indexWritable(fai) || (bgzip && !indexWritable(gzi))) {
      if (missing)
        errorExit("Genome file %s has no index and its folder is not writable: index it where it "
                  "can be written (samtools faidx %s).", name, shellQuoted(name).c_str());
      errorExit("Index %s does not match genome file %s (it is older, or its offsets do not fit) and "
                "cannot be rewritten: index the genome again (samtools faidx %s).", stale, name,
                shellQuoted(name).c_str());
    }
    buildIndex(name, fai, bgzip ? &gzi : nullptr);
  }
  faidx_t *f = fai_load3(name, fai.c_str(), gziName, 0);
  if (!f) errorExit("Can't read genome file %s with its index %s.", name, fai.c_str());
  g->fai = new GenomeIndex{f};
}

int64_t chromLength(const Genome &g, const std::string &chrom) {
  // c_str() would end at an embedded NUL, and the name could then match a shorter one that is in
  // the genome.
  if (chrom.find('\0') != std::string::npos) return -1;
  return faidx_seq_len(g.fai->fai, chrom.c_str());
}

std::vector<std::pair<std::string, int64_t>> genomeSequences(const Genome &g) {
  std::vector<std::pair<std::string, int64_t>> v;
  int n = faidx_nseq(g.fai->fai);
  for (int i = 0; i < n; i++) {
    const char *name = faidx_iseq(g.fai->fai, i);
    v.push_back({name, (int64_t)faidx_seq_len(g.fai->fai, name)});
  }
  return v;
}

void checkInGenome(const std::vector<BedInterval> &v, const Genome &g, const BedSource &src) {
  for (const BedInterval &b : v) {
    int64_t len = chromLength(g, b.chrom);
    if (len < 0) badBedLine(src, b.line, "chromosome " + b.chrom + " is not in genome file " + g.name);
    if (b.end > len)
      badBedLine(src, b.line, "end " + std::to_string(b.end) + " is past the end of " + b.chrom + " (" +
                                  std::to_string(len) + " bases)");
  }
}

void appendBases(const Genome &g, const std::string &chrom, int64_t start, int64_t end,
                 std::string *out) {
  // An empty interval has no inclusive form: end - 1 would lie before start.
  if (end <= start) return;
  hts_pos_t got = 0;
  // HTSlib takes an inclusive end, so [10, 20) is asked for as 10 to 19 and must return 10 bases.
  char *s = faidx_fetch_seq64(g.fai->fai, chrom.c_str(), start, end - 1, &got);
  // HTSlib clips a region at the end of the sequence, so a short count is treated as a failure as
  // well as a null result.
  if (!s || got != end - start) {
    free(s);
    errorExit("Genome file %s could not be read (%s:%lld-%lld).", g.name, chrom.c_str(),
              (long long)start, (long long)end);
  }
  out->append(s, (size_t)got);
  free(s);
}
