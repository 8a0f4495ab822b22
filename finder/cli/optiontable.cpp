/*
 * Describes every option in one table and finds rows in it. A row ties together what getopt and
 * the help texts need (the OptionDef), the message of a refused value and the setter that acts on
 * it. readOptions turns getopt's answer into a row index through tolvexDefs, marks that index in
 * p.given and calls the row's setter, which gets the row back and can take its bounds and message
 * from it. The lookups by letter or name serve the code that asks for one option's default or
 * whether it was given. All of them share one numbering, the order of the rows.
 */
#include "optiontable.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "help.h"
#include "optionsetters.h"
#include "settings.h"
#include "threads.h"
#include "widths.h"

// One row an option: {{letter, long name, alias, value, lo, hi, default,
// default as said, help, brief, group}, message when refused, setter}.
// Within a group the rows are in the order --help-all lists them; the long
// names are in the order an ambiguous prefix lists them.
const TolvexOption kOptions[] = {
    {{'i', nullptr, nullptr, "FILE", 0, 0, 0, nullptr,
     "input sequences, FASTA, strongest first; plain or gzip (required, or --peaks)",
     "input sequences, FASTA, strongest first; plain or gzip", kGroupInput},
     "Can't open input sequence file.", setInputFile},
    {{'w', nullptr, nullptr, "N", kMinWidth, kMaxWidth, 10, "10",
     "motif width, 4 to 25; several: a list 8,12,16 or a range 8-20 or 8-20:2, the distinct motifs of all "
     "in one report; without -w, from 500 sequences, the statistics search 8,10,12,16,20",
     "motif width 4 to 25, or 8,12,16 or 8-20:2", kGroupSearch},
     kWidthMessage, setWidths},
    {{'t', nullptr, nullptr, "N", 1, 100, 5, "5", "top sequences whose windows are seeds, 1 to 100",
     "top sequences whose windows are seeds", kGroupSearch},
     "Wrong top sequences.", setWhole<&Input::topSeq>},
    {{'c', nullptr, nullptr, "N", 1, INT_MAX, 0, "all", "top sequences used to confirm candidates",
     nullptr, kGroupSearch},
     "Wrong confirm sequences.", setWhole<&Input::confirmSeq>},
    {{'e', nullptr, nullptr, "X", 100, 6000, 0, "not given",
     "expected bases per motif site in the top sequences, 100 to 6000",
     nullptr, kGroupSearch},
     "Wrong expected bases/site.", setExpBases},
    {{'f', nullptr, nullptr, "FILE", 0, 0, 0, "from -b, else from the input sequences",
     "background model file written by Vardel, used at order 3",
     "background model file that Vardel -o writes", kGroupInput},
     "Can't open background frequency file.", setModelFile},
    {{'b', nullptr, nullptr, "FILE", 0, 0, 0, "the input", "background sequences, FASTA; plain or gzip",
     "background sequences (default the input)", kGroupInput},
     "Can't open background sequence file.", setBgSeqFile},
    {{'s', nullptr, nullptr, "N", 1, 100, 30, "30", "candidate motifs kept, scanned and refined, 1 to 100",
     "candidate motifs kept and refined", kGroupSearch},
     "Wrong top motif candidates.", setWhole<&Input::mtfCand>},
    {{'r', nullptr, nullptr, "N", 1, 30, 5, "5", "motifs in the report, 1 to 30",
     "motifs in the report, 1 to 30", kGroupSearch},
     "Wrong top final motifs to report.", setWhole<&Input::reportNum>},
    {{'n', nullptr, nullptr, "N", 1, 100, 10, "10",
     "refinement iterations, 1 to 100, accepted; five passes are always made",
     nullptr, kGroupSearch},
     "Wrong top motif candidates.", setWhole<&Input::refineIter>},
    {{'o', nullptr, nullptr, "FILE", 0, 0, 0, "standard error", "report file",
     "report file, - for standard output (default standard error)", kGroupOutputs},
     "Can't open output file.", setReport},
    {{'g', nullptr, nullptr, "0|1", 0, 1, 0, "0", "1: no progress messages on standard output",
     "1: no progress messages", kGroupOutputs},
     "Wrong background run.", setSwitch<&Input::quiet>},
    {{'l', nullptr, nullptr, "0|1", 0, 1, 1, "1", "0: job mode, for runs started by another program",
     nullptr, kGroupJob},
     "Wrong input: local -l.", setSwitch<&Input::local>},
    {{'y', nullptr, nullptr, "ID", 0, 49, 0, "empty",
     "job mode: job identifier, a number 0 to 49 of at most 3 characters",
     nullptr, kGroupJob},
     "Wrong input: jobID -y.", setJobId},
    {{0, "meme", nullptr, "FILE", 0, 0, 0, "none", "the reported motifs as a MEME motif file",
     "the motifs as a MEME motif file", kGroupOutputs},
     "Can't open MEME motif file.", setExtra<&ExtraOutputs::meme, kMemeSlot>},
    {{0, "sites", nullptr, "FILE", 0, 0, 0, "none", "the reported sites as a tab-separated table",
     "the reported sites as a table", kGroupOutputs},
     "Can't open site table file.", setExtra<&ExtraOutputs::sites, kSitesSlot>},
    {{0, "html", nullptr, "FILE", 0, 0, 0, "none", "a self-contained HTML report with sequence logos",
     "an HTML page with sequence logos", kGroupOutputs},
     "Can't open HTML report file.", setExtra<&ExtraOutputs::html, kHtmlSlot>},
    {{0, "logos", nullptr, "DIR", 0, 0, 0, "none",
     "one SVG logo per motif and strand, logoN.svg and logoN_rc.svg",
     nullptr, kGroupOutputs},
     "Can't open logo directory.", setLogos},
    {{0, "seed", nullptr, "N", kSeedLo, kSeedHi, 0, "from the clock",
     "seed of the random source that replaces letters other than A, C, G, T, 1 to 2147483646",
     nullptr, kGroupSearch},
     kSeedMessage, setSeed},
    {{0, "threads", nullptr, "N", 1, kMaxThreads, 0, "the CPUs this process may use",
     "worker threads, 1 to 1024; the report is the same for every N",
     "worker threads (default every CPU)", kGroupSearch},
     kThreadsMessage, setWhole<&Input::threads>},
    {{0, "summary", nullptr, "FILE", 0, 0, 0, "none",
     "every candidate motif with its significance and group, as a tab-separated table",
     "every candidate with its significance, as a table", kGroupAnalysis},
     "Can't open summary file.", setExtra<&ExtraOutputs::summary, kSummarySlot>},
    {{0, "control", nullptr, "FILE", 0, 0, 0,
     "drawn from order-4 Markov chains fitted on the input; windows of the genome with --genome",
     "control sequences (FASTA; plain or gzip) that the significance counts against; at least a "
     "tenth of the input's usable windows",
     "control sequences (default drawn like the input)", kGroupAnalysis},
     "Can't open control sequence file.", setControl},
    {{0, "distinct", nullptr, nullptr, 0, 0, 0, "off",
     "--meme, --sites, --html and --logos show the distinct motifs, most significant first",
     "show the distinct motifs, most significant first", kGroupAnalysis},
     nullptr, setFlag<&Input::distinct, true>},
    {{0, "in-sample", nullptr, nullptr, 0, 0, 0, "off",
     "the significance counted on the sequences searched (ranks, not calibrated E-values)",
     "count the significance in-sample (ranks, not calibrated)", kGroupAnalysis},
     nullptr, setFlag<&Input::inSample, true>},
    {{0, "null-runs", nullptr, "R", 1, 1000, 20, "20",
     "below 500 sequences, E-values calibrated by R searches of null copies of the input, 1 to 1000",
     nullptr, kGroupAnalysis},
     "Wrong number of null runs: --null-runs takes a whole number from 1 to 1000.", setWhole<&Input::nullRuns>},
    {{0, "erase-rounds", nullptr, "N", 0, 10, 0, "0",
     "from 500 sequences, after the analysis up to N more rounds, each with the sites of the last round's "
     "most significant motif masked, while that one is significant; 0 to 10",
     nullptr, kGroupAnalysis},
     "Wrong number of rounds: --erase-rounds takes a whole number from 0 to 10.", setWhole<&Input::eraseRounds>},
    {{0, "all-candidates", nullptr, nullptr, 0, 0, 0, "off",
     "the extra outputs show the statistics' reported candidates in their search's order, not the "
     "distinct motifs below --evalue",
     nullptr, kGroupAnalysis},
     nullptr, setFlag<&Input::allCandidates, true>},
    {{0, "evalue", nullptr, "X", 0, 0, 0, "0.05",
     "the MEME file, site tables, BED and logos show the distinct motifs with an E-value below X, a "
     "number above 0 (at least the most significant one)",
     nullptr, kGroupAnalysis},
     "Wrong E-value: --evalue takes a number above 0, such as 0.05 or 1e-10.", setEvalue},
    {{0, "no-word-seeds", nullptr, nullptr, 0, 0, 0, "off",
     "the motif statistics' own search seeds from the top sequences only, without the words most "
     "enriched in every training sequence",
     nullptr, kGroupAnalysis},
     nullptr, setFlag<&Input::wordSeeds, false>},
    {{0, "no-dust", nullptr, nullptr, 0, 0, 0, "off",
     "the motif statistics keep low-complexity stretches (simple repeats, long runs of one base), "
     "which they otherwise mask",
     nullptr, kGroupAnalysis},
     nullptr, setFlag<&Input::noDust, true>},
    {{0, "mask-lowercase", nullptr, nullptr, 0, 0, 0, "off",
     "lower-case (soft-masked) bases are read like N",
     "read soft-masked (lower-case) bases like N", kGroupInput},
     nullptr, setFlag<&Input::maskLowercase, true>},
    {{0, "shuffle-order", nullptr, "K", 1, 6, 3, "3",
     "shuffled controls keep the counts of every word of K letters, 1 to 6",
     nullptr, kGroupAnalysis},
     "Wrong shuffle order: --shuffle-order takes a whole number from 1 to 6.", setShuffleOrder},
    {{0, "peaks", nullptr, "FILE", 0, 0, 0, "none",
     "in place of -i: peak calls, BED or narrowPeak, plain or gzip; needs --genome",
     "peak calls, BED or narrowPeak, in place of -i", kGroupGenome},
     "Can't open peak file.", setPeaks},
    {{0, "genome", nullptr, "FASTA", 0, 0, 0, "none",
     "the genome of --peaks, plain or bgzip FASTA with its .fai (and .gzi) index; a missing or "
     "stale index is built beside it",
     "the genome FASTA of --peaks", kGroupGenome},
     "Can't open genome file.", setGenome},
    {{0, "rank-by", nullptr, "signal|pvalue|qvalue|score|order", 0, 0, 0,
     "signal for narrowPeak, score for 5 or more columns, else order",
     "how --peaks are ranked, highest first, ties in file order",
     nullptr, kGroupGenome},
     "Wrong ranking: --rank-by takes signal, pvalue, qvalue, score or order.", setRankBy},
    {{0, "size", nullptr, "N", 0, 10000000, 100, "100",
     "--peaks window: N bases centred on the summit or the middle, cut at chromosome ends; 0: "
     "each interval whole",
     "window around each summit", kGroupGenome},
     "Wrong window size: --size takes a whole number from 0 to 10000000.", setSize},
    {{0, "write-fasta", nullptr, "FILE", 0, 0, 0, "none",
     "the ranked --peaks windows as FASTA, bases as read: -i FILE repeats the run",
     nullptr, kGroupGenome},
     "Can't open FASTA output file.", setExtra<&ExtraOutputs::fasta, kFastaSlot>},
    {{0, "sites-bed", nullptr, "FILE", 0, 0, 0, "none",
     "the reported sites as BED6, on the genome with --peaks or -i names chrom:start-end, for a "
     "genome browser",
     "the reported sites as BED on the genome", kGroupGenome},
     "Can't open site BED file.", setExtra<&ExtraOutputs::sitesBed, kSitesBedSlot>},
    {{0, "known", nullptr, "FILE", 0, 0, 0, "none",
     "known motifs (MEME, JASPAR, .pfm, TRANSFAC or HOMER file; repeatable): each reported "
     "motif gets its best 3 matches in the HTML page, the MEME file and the summary",
     "known motifs that name the found ones (MEME, JASPAR, ...)", kGroupKnown},
     nullptr, setKnown},
    {{0, "scan", nullptr, "FILE", 0, 0, 0, "none",
     "scan mode: every motif of this motif file is scanned over the -i sequences (or the --peaks "
     "windows), both strands, "
     "in place of the search; the sites go as a table in FIMO's columns, with Benjamini-Hochberg "
     "q-values over its rows, to -o, else to standard output "
     "(-f or -b set the background, --threads, -l, -y and -o apply; the other options are not used)",
     "scan the input with these motifs instead of searching", kGroupScanning},
     nullptr, setScan},
    {{0, "scan-p", nullptr, "X", 0, 0, 0, "1e-4", "scan mode: sites with a p-value below X, above 0 and at most 1",
     "sites with a p-value below X", kGroupScanning},
     "Wrong p-value: --scan-p takes a number above 0 and at most 1.", setScanP},
    {{0, "scan-bed", nullptr, "FILE", 0, 0, 0, "none", "scan mode: the sites also as a BED6 file, on the genome "
     "with --peaks or -i names chrom:start-end",
     "the scan's sites also as BED", kGroupScanning},
     "Can't open BED file.", setExtra<&ExtraOutputs::scanBed, kScanBedSlot>},
    {{0, "compare", nullptr, "FILE", 0, 0, 0, "none",
     "compare mode (repeatable, two files or more): each motif of each motif file against each other "
     "file, its best match there as a tab-separated table on the -o file (standard output by default)",
     nullptr, kGroupScanning},
     nullptr, setCompare},
    {{0, "scan-summary", nullptr, "FILE", 0, 0, 0, "none",
     "scan mode: per motif the sequences with a site in the input and in the controls (--control, else "
     "shuffles), Fisher p and E, as a tab-separated table",
     "per motif: sequences with a site, against controls", kGroupScanning},
     "Can't open scan summary file.", setExtra<&ExtraOutputs::scanSummary, kScanSummarySlot>},
    {{0, "enrich", nullptr, "FILE", 0, 0, 0, "none",
     "known motifs (any motif file --known takes; repeatable): each is tested for enrichment in the input "
     "against the controls, shown on the --html page when enriched (E < 0.05)",
     "known motifs to test for enrichment", kGroupKnown},
     nullptr, setEnrich},
    {{0, "enrich-tsv", nullptr, "FILE", 0, 0, 0, "none",
     "with --enrich: every database motif's enrichment as a tab-separated table, the most enriched first",
     "the enrichment of every known motif, as a table", kGroupKnown},
     "Can't open enrichment table file.", setExtra<&ExtraOutputs::enrichTsv, kEnrichTsvSlot>},
    {{0, "centred", "centered", nullptr, 0, 0, 0, "off (on with --peaks)",
     "the -i sequences are centred on their summits (also --centered): best-site positions and a "
     "centrality p-value for each motif",
     nullptr, kGroupAnalysis},
     nullptr, setFlag<&Input::centred, true>},
    {{'h', "help", nullptr, nullptr, 0, 0, 0, nullptr, "this text",
     nullptr, kGroupOther},
     nullptr, showHelp},
    {{0, "version", nullptr, nullptr, 0, 0, 0, nullptr, "the program name and version",
     nullptr, kGroupOther},
     nullptr, showVersion},
    {{0, "help-all", nullptr, nullptr, 0, 0, 0, nullptr, "every option", nullptr, kGroupOther},
     nullptr, showHelpAll},
};
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// The OptionDef part of each row, for the command-line helpers that work on definitions without
// messages or setters. Entry k points into kOptions[k], and readOptions relies on it: the index
// that optionIndex finds in this list is used unchanged for kOptions and p.given. With -w, for
// example, the index is 1, and kOptions[1].set is setWidths. Leaving a row out or sorting the list
// would run the wrong setter for the rows that moved.
const std::vector<const OptionDef *> &tolvexDefs() {
  // Built on the first call and kept until the program ends, so the returned reference stays good
  // and later calls cost nothing. That matters because readOptions asks for the list again at each
  // option it meets. The language makes this first initialization happen once even when threads
  // call together, and the list is const afterwards.
  static const std::vector<const OptionDef *> defs = [] {
    std::vector<const OptionDef *> v;
    // The loop variable must be a reference: the address taken has to be that of the row in the
    // table. With a copy, each pointer would be left dangling at the end of its turn.
    for (const TolvexOption &o : kOptions) v.push_back(&o.def);
    return v;
  }();
  return defs;
}

// Finds a row by its letter, or by its long name when letter is 0; with a letter given, name is
// not looked at and may be null. optionRow('w', nullptr) gives 1 and optionRow(0, "meme") gives
// 14, the first row after the fourteen that have a letter and no long name. An alias is not
// searched, so --centred is found as "centred" and not as "centered". The result is an index that
// fits both kOptions and p.given, which is how checkPeakOptions learns whether an option was met.
size_t optionRow(char letter, const char *name) {
  for (size_t k = 0; k < kOptionCount; k++) {
    const OptionDef &o = kOptions[k].def;
    // The conditional binds last: a letter is compared by itself, else both the null test and
    // strcmp must hold. The null test is needed at once, since the first row (-i) has no long name
    // and strcmp must not be given a null pointer.
    if (letter ? o.letter == letter : o.name && strcmp(o.name, name) == 0) return k;
  }
  // Reaching this is a mistake in the program, not in the command line, so it does not go through
  // errorExit. Returning some index instead would make callers read past the end of kOptions or
  // p.given. Renaming a long option therefore means changing the names written in setDefaults and
  // checkPeakOptions too. A stale name in setDefaults stops every run, as the defaults are stored
  // before anything is read; one in checkPeakOptions shows only in a run that gets that far
  // without --peaks.
  abort();  // every caller names an option of the table
}

// setDefaults takes numeric defaults from here, such as 100 for --size, while the help texts and
// the manual page print the default's text. The two are separate fields of the row and nothing
// compares them, so they must be changed together. Not every row's number is the default in force:
// --evalue and --scan-p hold 0 there, and setDefaults uses kDefaultEvalue and kDefaultScanP. Their
// bounds are 0 as well, because their setters test the range themselves. The reference points into
// the table and stays good for the whole run.
const OptionDef &optionInfo(char letter, const char *name) { return kOptions[optionRow(letter, name)].def; }
