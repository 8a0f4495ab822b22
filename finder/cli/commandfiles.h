// The files Tolvex's command line names, while the options are read: each
// input opened when met, each output's temporary made when met, and every
// output checked against the inputs and the other outputs, so that no file
// the user had is overwritten by a refused or failed run.
#pragma once
#include <string>
#include <sys/stat.h>
#include <vector>

#include "motifmatrix.h"
#include "outputplace.h"
#include "settings.h"
#include "stagedoutput.h"
#include "streams.h"

// An input stream and the file it reads (a gzip stream has no descriptor of
// its own to ask).
struct OpenedInput {
  FILE *f;
  struct stat st;
};

// The outputs named on the command line: -o or an extra output. Their files
// are not touched before the run is complete (each is written to a
// temporary).
enum OutputSlot {
  kReportSlot,
  kMemeSlot,
  kSitesSlot,
  kHtmlSlot,
  kSummarySlot,
  kSitesBedSlot,
  kFastaSlot,
  kScanBedSlot,
  kEnrichTsvSlot,
  kScanSummarySlot,
  kSlots
};
struct NamedOutput {
  const char *name;
  OutputPlace place;
  OutputSlot slot;
};

// Every stream the command line opens. The -o file and the extra outputs are
// written to temporaries, put in place only once the run is complete: a
// refused run, or one that fails later, leaves every file as it was and
// creates none. An input stream that a later option replaces is never read:
// it is closed after the options (keepRecordFiles). Whatever is still held
// here when a fatal error returns by throwing (tests, fuzzing) is closed on
// the way out, and the temporaries removed; the real program has ended.
struct CommandFiles {
  Streams *st;
  std::vector<OpenedInput> ins;
  std::vector<struct stat> motifFiles;  // read whole when met (--known, --scan)
  std::vector<OutputPlace> indexes;     // the --genome file's .fai and .gzi, made or not yet
  std::vector<NamedOutput> outs;        // in the order met, replaced ones too
  int live[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // the entry of outs each slot holds now
  StagedOutput nextReport;  // a later -o while it is checked; the earlier one is out until then
  bool done = false;
  explicit CommandFiles(Streams *s) : st(s) {}
  CommandFiles(const CommandFiles &) = delete;
  CommandFiles &operator=(const CommandFiles &) = delete;
  ~CommandFiles();
};

// A refused option: the message, then the line that says what to do (when
// there is one), where errorExit writes; a job's report takes both.
[[noreturn]] void refuseOption(const char *message, const std::string &detail = "");

// An input file: the sequence files (-i, -b, --control) and the peak file
// may be gzip-compressed (sequences true); the model file is read as it is,
// and the genome is opened only to know it. A file that does not open ends
// the run with the message and the reason; one that an output names too is
// refused.
FILE *openInput(CommandFiles &files, const char *name, bool sequences, const char *message);

// --genome's index files are read (or made) by the run: no output may be one.
void addGenomeIndexes(CommandFiles &files, const char *genome);

// -o: its temporary is made at once ("-" is standard output, reportOnStdout
// set). Until the new one is accepted the earlier -o stays the report
// stream, so that in job mode a refusal of the new one goes into the earlier
// report. A file that cannot be written ends the run with the message and
// the reason on standard error (there is no report stream to carry them).
// Returns the report stream.
FILE *openReport(CommandFiles &files, bool *reportOnStdout, const char *name, const char *message);

// An extra output: its temporary is made now, so that an output that cannot
// be written is refused before any work; the file itself is not touched.
void openExtra(CommandFiles &files, StagedOutput *x, OutputSlot slot, const char *name, const char *message);

// --known, --scan, --compare, --enrich: the motif file is read whole at once,
// so that a malformed one is refused before any work. A later output must not
// be it.
void readMotifs(CommandFiles &files, const char *name, std::vector<MotifMatrix> *into);

// After the options: the --logos files of the reportNum motifs must not be
// an input or the file of another output either.
void checkLogoFiles(CommandFiles &files, int reportNum);

// After the options: the streams of the record stay open, the others close.
void keepRecordFiles(CommandFiles &files);
