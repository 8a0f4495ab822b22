// The values were checked one by one as they were met; these span options.
#include <cstring>
#include <string>

#include "optionchecks.h"

#include "fatal.h"
#include "optiontable.h"

namespace {

// The known-motif enrichment and the centrality: what each option needs.
void checkEnrichOptions(const Input *in, const Streams *st) {
  if (st->extras.enrichTsv.f && st->enrich.empty()) refuseOption("Option --enrich-tsv needs --enrich.");
  if (in->scanMode && !st->enrich.empty())
    refuseOption("Option --enrich is not used with --scan: --scan-summary tells the scanned motifs' enrichment.");
  if (st->extras.scanSummary.f && !in->scanMode) refuseOption("Option --scan-summary needs --scan.");
  if (in->centred && st->peaks.file)
    refuseOption("Option --centred is for -i input: --peaks windows are centred on their summits already.");
  if (in->centred && in->scanMode) refuseOption("Option --centred is not used with --scan.");
  if (st->extras.scanSummary.f && in->seqFileName && strcmp(in->seqFileName, "-") == 0)
    refuseOption("--scan-summary reads the input twice: give -i a file, not standard input.");
}

// The options that shape a --peaks input mean nothing without it.
// (--sites-bed also takes sequences whose names place them on the genome.)
void checkPeakOptions(const OptionParse &p) {
  const PeakInput &peaks = p.st->peaks;
  if (peaks.file && p.st->in.seqFile) refuseOption("Give --peaks or -i, not both.");
  if (peaks.file && !peaks.genome) refuseOption("--peaks needs --genome, the genome FASTA of its peaks.");
  if (peaks.file) return;
  for (const char *name : {"genome", "rank-by", "size", "write-fasta"})
    if (p.given[optionRow(0, name)]) refuseOption((std::string("--") + name + " is used with --peaks only.").c_str());
}

// The search's own outputs, which neither a scan nor a comparison writes.
bool searchOutputs(const ExtraOutputs &x) {
  return x.meme.f || x.sites.f || x.html.f || x.summary.f || x.sitesBed.f || x.logoDir;
}

}  // namespace

void checkOptions(OptionParse &p) {
  const Input *in = p.in;
  const Streams *st = p.st;
  if (st->extras.scanBed.f && !in->scanMode) refuseOption("Option --scan-bed needs --scan.");
  checkEnrichOptions(in, st);
  // A scan writes none of the search's files: one asked for would be put in
  // place empty.
  if (in->scanMode && searchOutputs(st->extras))
    refuseOption("Options --meme, --sites, --sites-bed, --html, --summary and --logos are not used with --scan.");
  if (in->compareMode && st->compareSets.size() < 2) refuseOption("Option --compare needs two motif files or more.");
  if (in->compareMode && (in->scanMode || st->in.seqFile || st->peaks.file || searchOutputs(st->extras) ||
                          !st->known.empty() || !st->enrich.empty() || st->extras.enrichTsv.f ||
                          st->extras.scanSummary.f))
    refuseOption("Option --compare reads only motif files: -i, --peaks, --scan, --known, --enrich and the "
                 "search's outputs are not used with it.");
  checkLogoFiles(p.files, in->reportNum);
  checkPeakOptions(p);
  if (!st->in.seqFile && !st->peaks.file && !in->compareMode) errorExit("No input sequence file specified.");
}
