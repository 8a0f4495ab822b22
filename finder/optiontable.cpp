/*
 * Holds the command-line options as one constant table and finds a row by its short letter or its
 * long name. A row keeps the limits, the default as a number and as text, and the help wording of
 * an option side by side. One-letter options come first, then the long ones. optionInfo hands out
 * a reference into the table, not a copy.
 */
#include "optiontable.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "settings.h"

// A row has either a letter or a long name, the other being 0 or null, and optionInfo relies on
// that. A null argument word marks an option without a value, such as --distinct. The numeric
// default and its text are separate: -c holds 0, below its lower limit of 1, and shows "all".
// Ranges in the help wording are plain text too: -w takes its limits from kMinWidth and kMaxWidth
// but spells out 4 to 25, so a change to either constant needs the text changed as well.
const OptionInfo kOptions[] = {
    {'i', nullptr, "FILE", 0, 0, 0, nullptr,
     "input sequences, FASTA, strongest first; plain or gzip (required, or --peaks)"},
    {'w', nullptr, "N", kMinWidth, kMaxWidth, 10, "10", "motif width, 4 to 25"},
    {'t', nullptr, "N", 1, 100, 5, "5", "top sequences whose windows are seeds, 1 to 100"},
    {'c', nullptr, "N", 1, INT_MAX, 0, "all", "top sequences used to confirm candidates"},
    {'e', nullptr, "X", 100, 6000, 0, "not given",
     "expected bases per motif site in the top sequences, 100 to 6000"},
    {'f', nullptr, "FILE", 0, 0, 0, "from -b, else from the input sequences",
     "background model file written by Vardel, used at order 3"},
    {'b', nullptr, "FILE", 0, 0, 0, "the input", "background sequences, FASTA; plain or gzip"},
    {'s', nullptr, "N", 1, 100, 30, "30", "candidate motifs kept, scanned and refined, 1 to 100"},
    {'r', nullptr, "N", 1, 30, 5, "5", "motifs in the report, 1 to 30"},
    {'n', nullptr, "N", 1, 100, 10, "10",
     "refinement iterations, 1 to 100, accepted; five passes are always made"},
    {'o', nullptr, "FILE", 0, 0, 0, "standard error", "report file"},
    {'g', nullptr, "0|1", 0, 1, 0, "0", "1: no progress messages on standard output"},
    {'l', nullptr, "0|1", 0, 1, 1, "1", "0: job mode, for runs started by another program"},
    {'y', nullptr, "ID", 0, 49, 0, "empty",
     "job mode: job identifier, a number 0 to 49 of at most 3 characters"},
    {0, "seed", "N", 1, 2147483646, 0, "from the clock",
     "seed of the random source that replaces letters other than A, C, G, T, 1 to 2147483646"},
    {0, "meme", "FILE", 0, 0, 0, "none", "the reported motifs as a MEME motif file"},
    {0, "sites", "FILE", 0, 0, 0, "none", "the reported sites as a tab-separated table"},
    {0, "html", "FILE", 0, 0, 0, "none", "a self-contained HTML report with sequence logos"},
    {0, "logos", "DIR", 0, 0, 0, "none",
     "one SVG logo per motif and strand, logoN.svg and logoN_rc.svg"},
    {0, "threads", "N", 1, 1024, 0, "the CPUs this process may use",
     "worker threads, 1 to 1024; the report is the same for every N"},
    {0, "summary", "FILE", 0, 0, 0, "none",
     "every candidate motif with its significance and group, as a tab-separated table"},
    {0, "control", "FILE", 0, 0, 0, "shuffled copies of the input sequences",
     "control sequences (FASTA; plain or gzip) that the significance counts against; at least a "
     "tenth of the input's usable windows"},
    {0, "distinct", nullptr, 0, 0, 0, "off",
     "--meme, --sites, --html and --logos show the distinct motifs, most significant first"},
    {0, "holdout", nullptr, 0, 0, 0, "off",
     "search without every fifth sequence and count the significance on those (100 sequences or more)"},
    {0, "mask-lowercase", nullptr, 0, 0, 0, "off",
     "lower-case (soft-masked) bases are read like N"},
    {0, "shuffle-order", "K", 1, 6, 3, "3",
     "shuffled controls keep the counts of every word of K letters, 1 to 6"},
    {0, "peaks", "FILE", 0, 0, 0, "none",
     "in place of -i: peak calls, BED or narrowPeak, plain or gzip; needs --genome"},
    {0, "genome", "FASTA", 0, 0, 0, "none",
     "the genome of --peaks, plain or bgzip FASTA with its .fai (and .gzi) index; a missing or "
     "stale index is built beside it"},
    {0, "rank-by", "signal|pvalue|qvalue|score|order", 0, 0, 0,
     "signal for narrowPeak, score for 5 or more columns, else order",
     "how --peaks are ranked, highest first, ties in file order"},
    {0, "size", "N", 0, 10000000, 100, "100",
     "--peaks window: N bases centred on the summit or the middle, cut at chromosome ends; 0: "
     "each interval whole"},
    {0, "write-fasta", "FILE", 0, 0, 0, "none",
     "the ranked --peaks windows as FASTA, bases as read: -i FILE repeats the run"},
    {0, "sites-bed", "FILE", 0, 0, 0, "none",
     "with --peaks: the reported sites as BED6 on the genome, for a genome browser"},
    {0, "known", "FILE", 0, 0, 0, "none",
     "known motifs (MEME, JASPAR, .pfm, TRANSFAC or HOMER file; repeatable): each reported "
     "motif gets its best 3 matches in the HTML page, the MEME file and the summary"},
    {0, "scan", "FILE", 0, 0, 0, "none",
     "scan mode: every motif of this motif file is scanned over the -i sequences (or the --peaks "
     "windows), both strands, "
     "in place of the search; the sites go as a table to -o, else to standard output "
     "(-f or -b set the background, --threads, -l, -y and -o apply; the other options are not used)"},
    {0, "scan-p", "X", 0, 0, 0, "1e-4", "scan mode: sites with a p-value below X, above 0 and at most 1"},
    {0, "scan-bed", "FILE", 0, 0, 0, "none", "scan mode: the sites also as a BED6 file"},
    {0, "help", nullptr, 0, 0, 0, nullptr, "this text"},
    {0, "version", nullptr, 0, 0, 0, nullptr, "the program name and version"},
};
// Computed from the array itself, so an added or removed row is counted without a second edit.
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Returns the first matching row. A nonzero letter decides alone and name is ignored, so
// optionInfo('w', nullptr) gives the motif width. For a long option pass 0 and a name that is not
// null: optionInfo(0, "size") gives the row with range 0 to 10000000 and default 100.
const OptionInfo &optionInfo(char letter, const char *name) {
  // Rows of one-letter options have a null name, which must not reach strcmp; the o.name test
  // skips them.
  for (const OptionInfo &o : kOptions)
    if (letter ? o.letter == letter : o.name && strcmp(o.name, name) == 0) return o;
  // A reference result cannot say that nothing was found, so an unknown option ends the process
  // here.
  abort();  // every caller names an option of the table
}
