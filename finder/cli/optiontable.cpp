#include "optiontable.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "settings.h"

const OptionInfo kOptions[] = {
    {'i', nullptr, "FILE", 0, 0, 0, nullptr,
     "input sequences, FASTA, strongest first; plain or gzip (required, or --peaks)",
     "input sequences, FASTA, strongest first; plain or gzip", kGroupInput},
    {'w', nullptr, "N", kMinWidth, kMaxWidth, 10, "10",
     "motif width, 4 to 25; several: a list 8,12,16 or a range 8-20 or 8-20:2, one search each, "
     "in one report",
     "motif width 4 to 25, or 8,12,16 or 8-20:2", kGroupSearch},
    {'t', nullptr, "N", 1, 100, 5, "5", "top sequences whose windows are seeds, 1 to 100",
     "top sequences whose windows are seeds", kGroupSearch},
    {'c', nullptr, "N", 1, INT_MAX, 0, "all", "top sequences used to confirm candidates",
     nullptr, kGroupSearch},
    {'e', nullptr, "X", 100, 6000, 0, "not given",
     "expected bases per motif site in the top sequences, 100 to 6000",
     nullptr, kGroupSearch},
    {'f', nullptr, "FILE", 0, 0, 0, "from -b, else from the input sequences",
     "background model file written by Vardel, used at order 3",
     "background model file that Vardel -o writes", kGroupInput},
    {'b', nullptr, "FILE", 0, 0, 0, "the input", "background sequences, FASTA; plain or gzip",
     "background sequences (default the input)", kGroupInput},
    {'s', nullptr, "N", 1, 100, 30, "30", "candidate motifs kept, scanned and refined, 1 to 100",
     "candidate motifs kept and refined", kGroupSearch},
    {'r', nullptr, "N", 1, 30, 5, "5", "motifs in the report, 1 to 30",
     "motifs in the report, 1 to 30", kGroupSearch},
    {'n', nullptr, "N", 1, 100, 10, "10",
     "refinement iterations, 1 to 100, accepted; five passes are always made",
     nullptr, kGroupSearch},
    {'o', nullptr, "FILE", 0, 0, 0, "standard error", "report file",
     "report file, - for standard output (default standard error)", kGroupOutputs},
    {'g', nullptr, "0|1", 0, 1, 0, "0", "1: no progress messages on standard output",
     "1: no progress messages", kGroupOutputs},
    {'l', nullptr, "0|1", 0, 1, 1, "1", "0: job mode, for runs started by another program",
     nullptr, kGroupJob},
    {'y', nullptr, "ID", 0, 49, 0, "empty",
     "job mode: job identifier, a number 0 to 49 of at most 3 characters",
     nullptr, kGroupJob},
    {0, "seed", "N", 1, 2147483646, 0, "from the clock",
     "seed of the random source that replaces letters other than A, C, G, T, 1 to 2147483646",
     nullptr, kGroupSearch},
    {0, "meme", "FILE", 0, 0, 0, "none", "the reported motifs as a MEME motif file",
     "the motifs as a MEME motif file", kGroupOutputs},
    {0, "sites", "FILE", 0, 0, 0, "none", "the reported sites as a tab-separated table",
     "the reported sites as a table", kGroupOutputs},
    {0, "html", "FILE", 0, 0, 0, "none", "a self-contained HTML report with sequence logos",
     "an HTML page with sequence logos", kGroupOutputs},
    {0, "logos", "DIR", 0, 0, 0, "none",
     "one SVG logo per motif and strand, logoN.svg and logoN_rc.svg",
     nullptr, kGroupOutputs},
    {0, "threads", "N", 1, 1024, 0, "the CPUs this process may use",
     "worker threads, 1 to 1024; the report is the same for every N",
     "worker threads (default every CPU)", kGroupSearch},
    {0, "summary", "FILE", 0, 0, 0, "none",
     "every candidate motif with its significance and group, as a tab-separated table",
     "every candidate with its significance, as a table", kGroupAnalysis},
    {0, "control", "FILE", 0, 0, 0,
     "drawn from order-4 Markov chains fitted on the input; windows of the genome with --genome",
     "control sequences (FASTA; plain or gzip) that the significance counts against; at least a "
     "tenth of the input's usable windows",
     "control sequences (default drawn like the input)", kGroupAnalysis},
    {0, "distinct", nullptr, 0, 0, 0, "off",
     "--meme, --sites, --html and --logos show the distinct motifs, most significant first",
     "show the distinct motifs, most significant first", kGroupAnalysis},
    {0, "in-sample", nullptr, 0, 0, 0, "off",
     "the significance counted on the sequences searched (ranks, not calibrated E-values)",
     "count the significance in-sample (ranks, not calibrated)", kGroupAnalysis},
    {0, "null-runs", "R", 1, 1000, 20, "20",
     "below 500 sequences, E-values calibrated by R searches of null copies of the input, 1 to 1000",
     nullptr, kGroupAnalysis},
    {0, "all-candidates", nullptr, 0, 0, 0, "off",
     "the extra outputs show the statistics' reported candidates in their search's order, not the "
     "distinct motifs below --evalue",
     nullptr, kGroupAnalysis},
    {0, "evalue", "X", 0, 0, 0, "0.05",
     "the MEME file, site tables, BED and logos show the distinct motifs with an E-value below X, a "
     "number above 0 (at least the most significant one)",
     nullptr, kGroupAnalysis},
    {0, "no-word-seeds", nullptr, 0, 0, 0, "off",
     "the motif statistics' own search seeds from the top sequences only, without the words most "
     "enriched in every training sequence",
     nullptr, kGroupAnalysis},
    {0, "no-dust", nullptr, 0, 0, 0, "off",
     "the motif statistics keep low-complexity stretches (simple repeats, long runs of one base), "
     "which they otherwise mask",
     nullptr, kGroupAnalysis},
    {0, "mask-lowercase", nullptr, 0, 0, 0, "off",
     "lower-case (soft-masked) bases are read like N",
     "read soft-masked (lower-case) bases like N", kGroupInput},
    {0, "shuffle-order", "K", 1, 6, 3, "3",
     "shuffled controls keep the counts of every word of K letters, 1 to 6",
     nullptr, kGroupAnalysis},
    {0, "peaks", "FILE", 0, 0, 0, "none",
     "in place of -i: peak calls, BED or narrowPeak, plain or gzip; needs --genome",
     "peak calls, BED or narrowPeak, in place of -i", kGroupGenome},
    {0, "genome", "FASTA", 0, 0, 0, "none",
     "the genome of --peaks, plain or bgzip FASTA with its .fai (and .gzi) index; a missing or "
     "stale index is built beside it",
     "the genome FASTA of --peaks", kGroupGenome},
    {0, "rank-by", "signal|pvalue|qvalue|score|order", 0, 0, 0,
     "signal for narrowPeak, score for 5 or more columns, else order",
     "how --peaks are ranked, highest first, ties in file order",
     nullptr, kGroupGenome},
    {0, "size", "N", 0, 10000000, 100, "100",
     "--peaks window: N bases centred on the summit or the middle, cut at chromosome ends; 0: "
     "each interval whole",
     "window around each summit", kGroupGenome},
    {0, "write-fasta", "FILE", 0, 0, 0, "none",
     "the ranked --peaks windows as FASTA, bases as read: -i FILE repeats the run",
     nullptr, kGroupGenome},
    {0, "sites-bed", "FILE", 0, 0, 0, "none",
     "the reported sites as BED6, on the genome with --peaks or -i names chrom:start-end, for a "
     "genome browser",
     "the reported sites as BED on the genome", kGroupGenome},
    {0, "known", "FILE", 0, 0, 0, "none",
     "known motifs (MEME, JASPAR, .pfm, TRANSFAC or HOMER file; repeatable): each reported "
     "motif gets its best 3 matches in the HTML page, the MEME file and the summary",
     "known motifs that name the found ones (MEME, JASPAR, ...)", kGroupKnown},
    {0, "scan", "FILE", 0, 0, 0, "none",
     "scan mode: every motif of this motif file is scanned over the -i sequences (or the --peaks "
     "windows), both strands, "
     "in place of the search; the sites go as a table in FIMO's columns, with Benjamini-Hochberg "
     "q-values over its rows, to -o, else to standard output "
     "(-f or -b set the background, --threads, -l, -y and -o apply; the other options are not used)",
     "scan the input with these motifs instead of searching", kGroupScanning},
    {0, "scan-p", "X", 0, 0, 0, "1e-4", "scan mode: sites with a p-value below X, above 0 and at most 1",
     "sites with a p-value below X", kGroupScanning},
    {0, "scan-bed", "FILE", 0, 0, 0, "none", "scan mode: the sites also as a BED6 file, on the genome "
     "with --peaks or -i names chrom:start-end",
     "the scan's sites also as BED", kGroupScanning},
    {0, "compare", "FILE", 0, 0, 0, "none",
     "compare mode (repeatable, two files or more): each motif of each motif file against each other "
     "file, its best match there as a tab-separated table on the -o file (standard output by default)",
     nullptr, kGroupScanning},
    {0, "scan-summary", "FILE", 0, 0, 0, "none",
     "scan mode: per motif the sequences with a site in the input and in the controls (--control, else "
     "shuffles), Fisher p and E, as a tab-separated table",
     "per motif: sequences with a site, against controls", kGroupScanning},
    {0, "enrich", "FILE", 0, 0, 0, "none",
     "known motifs (any motif file --known takes; repeatable): each is tested for enrichment in the input "
     "against the controls, shown on the --html page when enriched (E < 0.05)",
     "known motifs to test for enrichment", kGroupKnown},
    {0, "enrich-tsv", "FILE", 0, 0, 0, "none",
     "with --enrich: every database motif's enrichment as a tab-separated table, the most enriched first",
     "the enrichment of every known motif, as a table", kGroupKnown},
    {0, "centred", nullptr, 0, 0, 0, "off (on with --peaks)",
     "the -i sequences are centred on their summits (also --centered): best-site positions and a "
     "centrality p-value for each motif",
     nullptr, kGroupAnalysis},
    {0, "help", nullptr, 0, 0, 0, nullptr, "this text",
     nullptr, kGroupOther},
    {0, "version", nullptr, 0, 0, 0, nullptr, "the program name and version",
     nullptr, kGroupOther},
    {0, "help-all", nullptr, 0, 0, 0, nullptr, "every option", nullptr, kGroupOther},
};
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

const char *groupName(HelpGroup g) {
  static const char *const kNames[kGroups] = {"Input",        "Search",   "Analysis", "Outputs", "Genome",
                                              "Known motifs", "Scanning", "Job mode", "Other"};
  return kNames[g];
}

const OptionInfo &optionInfo(char letter, const char *name) {
  for (const OptionInfo &o : kOptions)
    if (letter ? o.letter == letter : o.name && strcmp(o.name, name) == 0) return o;
  abort();  // every caller names an option of the table
}
