#include "commandfiles.h"

#include <cerrno>
#include <cstring>

#include "blocksource.h"
#include "cmdline.h"
#include "errors.h"
#include "extras.h"
#include "fatal.h"
#include "motiffile.h"
#include "output.h"

CommandFiles::~CommandFiles() {
  // What it closes is no longer the record's: an error met on the way out
  // (std::bad_alloc, caught in main) finds standard error as the report
  // stream, not a closed one.
  for (const OpenedInput &i : ins) {
    for (FILE **kept : {&st->in.seqFile, &st->in.bgSeqFile, &st->in.bgFreqFile, &st->in.controlFile,
                        &st->peaks.file})
      if (*kept == i.f) *kept = nullptr;
    fclose(i.f);
  }
  discardStaged(&nextReport);
  if (done) return;
  if (st->report.f && st->out == st->report.f) st->out = stderr;
  discardStaged(&st->report);
  for (StagedOutput *x : extraFiles(st->extras)) discardStaged(x);
}

void refuseOption(const char *message, const std::string &detail) {
  if (detail.empty()) errorExit("%s", message);
  errorExit("%s\n%s", message, detail.c_str());
}

namespace {

// Whether an output is the same regular file as an input.
bool isAnInput(const CommandFiles &files, const OutputPlace &p) {
  for (const OpenedInput &i : files.ins)
    if (placeIsFile(p, i.st)) return true;
  for (const struct stat &m : files.motifFiles)
    if (placeIsFile(p, m)) return true;
  for (const OutputPlace &x : files.indexes)
    if (samePlace(p, x)) return true;
  return false;
}

// No output stream to be had: the message and the reason go to standard
// error, also in job mode (the job then ends as after every error).
[[noreturn]] void outputFailure(const char *message, const char *name, int err) {
  errorExitOnStderr((std::string(message) + "\n" + openFailure(name, err)).c_str());
}

// An output names a file it must not (an input, or a file another output
// names): the -o file, when it is such a file (isIt), does not carry the
// message (the mode rules hold, with standard error as out); nothing is
// written to any file it names.
template <class Pred>
[[noreturn]] void refuseNaming(CommandFiles &files, const std::string &message, Pred isIt) {
  Streams *st = files.st;
  if (st->report.f && files.live[kReportSlot] >= 0 && isIt(files.outs[(size_t)files.live[kReportSlot]])) {
    if (st->out == st->report.f) st->out = stderr;
    discardStaged(&st->report);
  }
  errorExit("%s", message.c_str());
}

// An output that is one of the input files (the first found), with every
// other output naming an input file (-o X -o X -i X).
[[noreturn]] void outputClash(CommandFiles &files, const char *name) {
  refuseNaming(files, std::string("Output file ") + name + " is an input file.",
               [&](const NamedOutput &o) { return isAnInput(files, o.place); });
}

// Two outputs that would write one file: the later would overwrite the
// earlier, or the two mix.
[[noreturn]] void namedTwice(CommandFiles &files, const std::string &name, const OutputPlace &p) {
  refuseNaming(files, "Output file " + name + " is named twice.",
               [&](const NamedOutput &o) { return samePlace(o.place, p); });
}

// An output now held by a slot is met: refused when an output of another
// slot lands in the same file.
void checkNamedOnce(CommandFiles &files, const NamedOutput &o) {
  for (int t = 0; t < kSlots; t++)
    if (t != o.slot && files.live[t] >= 0 && samePlace(files.outs[(size_t)files.live[t]].place, o.place))
      namedTwice(files, o.name, o.place);
}

// Notes an output met and checks it against the inputs and the other outputs.
void addOutput(CommandFiles &files, const NamedOutput &o) {
  files.outs.push_back(o);
  if (isAnInput(files, o.place)) outputClash(files, o.name);
  checkNamedOnce(files, o);
  files.live[o.slot] = (int)files.outs.size() - 1;
}

}  // namespace

void checkLogoFiles(CommandFiles &files, int reportNum) {
  const char *dir = files.st->extras.logoDir;
  if (!dir) return;
  for (int rank = 1; rank <= reportNum; rank++)
    for (bool reverse : {false, true}) {
      std::string name = logoFileName(dir, rank, reverse);
      OutputPlace p = outputPlace(name.c_str());
      if (isAnInput(files, p)) refuseOption(("Output file " + name + " is an input file.").c_str());
      for (int t = 0; t < kSlots; t++)
        if (files.live[t] >= 0 && samePlace(files.outs[(size_t)files.live[t]].place, p))
          namedTwice(files, name, p);
    }
}

FILE *openInput(CommandFiles &files, const char *name, bool sequences, const char *message) {
  OpenedInput i;
  i.f = sequences ? openBlockStream(name, &i.st) : fopen(name, "r");
  if (!i.f && errno == ENOMEM) outOfMemory();
  if (!i.f) refuseOption(message, openFailure(name, errno));
  if (!sequences && fstat(fileno(i.f), &i.st) != 0) i.st = {};
  files.ins.push_back(i);
  for (const NamedOutput &o : files.outs)
    if (placeIsFile(o.place, i.st)) outputClash(files, o.name);
  return i.f;
}

void addGenomeIndexes(CommandFiles &files, const char *genome) {
  for (const char *ext : {".fai", ".gzi"}) {
    files.indexes.push_back(outputPlace((std::string(genome) + ext).c_str()));
    for (const NamedOutput &o : files.outs)
      if (samePlace(o.place, files.indexes.back())) outputClash(files, o.name);
  }
}

FILE *openReport(CommandFiles &files, bool *reportOnStdout, const char *name, const char *message) {
  Streams *st = files.st;
  *reportOnStdout = strcmp(name, "-") == 0;
  if (*reportOnStdout) {
    st->out = stdout;
    discardStaged(&st->report);
    files.live[kReportSlot] = -1;
    return stdout;
  }
  if (!openStaged(&files.nextReport, name)) {
    if (errno == ENOMEM) outOfMemory();
    if (isPlantedLink(name)) errorExitOnStderr(plantedLinkMessage(name).c_str());
    outputFailure(message, name, errno);
  }
  addOutput(files, {name, files.nextReport.place, kReportSlot});
  if (st->out == st->report.f) st->out = stderr;
  discardStaged(&st->report);
  st->report = files.nextReport;
  files.nextReport = StagedOutput{};
  return st->report.f;
}

void openExtra(CommandFiles &files, StagedOutput *x, OutputSlot slot, const char *name, const char *message) {
  if (!openStaged(x, name)) {
    if (errno == ENOMEM) outOfMemory();
    if (isPlantedLink(name)) refuseOption(plantedLinkMessage(name).c_str());
    refuseOption(message, openFailure(name, errno));
  }
  addOutput(files, {name, x->place, slot});
}

void readMotifs(CommandFiles &files, const char *name, std::vector<MotifMatrix> *into) {
  struct stat st = {};
  if (strcmp(name, "-") == 0 ? fstat(0, &st) != 0 : stat(name, &st) != 0) st = {};
  std::vector<MotifMatrix> got;
  std::string error;
  if (!readMotifFile(name, &got, &error)) refuseOption(error.c_str());
  files.motifFiles.push_back(st);
  for (const NamedOutput &o : files.outs)
    if (placeIsFile(o.place, st)) outputClash(files, o.name);
  into->insert(into->end(), got.begin(), got.end());
}

void keepRecordFiles(CommandFiles &files) {
  const Streams *st = files.st;
  for (const OpenedInput &i : files.ins)
    if (i.f != st->in.seqFile && i.f != st->in.bgSeqFile && i.f != st->in.bgFreqFile &&
        i.f != st->in.controlFile && i.f != st->peaks.file)
      fclose(i.f);
  files.ins.clear();
  files.outs.clear();
  files.done = true;
}
