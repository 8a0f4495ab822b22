/*
 * Turns each option's text into a checked value in the settings record (p.in) or the streams
 * (p.st). readOptions calls a setter through its table row when the option is met, so a setter can
 * know only the options before it; needs that span options wait for checkOptions. A failed check
 * goes to refuseOption, which ends the run, so the lines after a check may rely on a good value.
 * Files are opened through p.files, which keepRecordFiles goes over once every check has passed.
 */
#include "optionsetters.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "encoding.h"
#include "fatal.h"
#include "widths.h"

std::string valueDetail(const OptionDef &o, const char *text) {
  std::string takes;
  if (o.lo == 0 && o.hi == 1)
    takes = "0 or 1";
  else if (o.hi == INT_MAX)
    takes = "a whole number from " + std::to_string(o.lo) + " up";
  else
    takes = std::string(o.letter == 'e' ? "a number" : "a whole number") + " from " + std::to_string(o.lo) +
            " to " + std::to_string(o.hi);
  return optionName(o) + " takes " + takes + "; got " + shellQuoted(text) + ".";
}

// The setters narrow the result to int, so the bounds of a row read this way must themselves fit
// in an int.
long wholeOptionValue(const TolvexOption &o, const char *text) {
  long v;
  if (!optionWhole(o.def, text, &v)) refuseOption(o.refused, o.def.letter ? valueDetail(o.def, text) : "");
  return v;
}

void setInputFile(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->in.seqFile = openInput(p.files, value, true, o.refused);
  p.in->seqFileName = value;
}

void setWidths(OptionParse &p, const TolvexOption &, const char *value) {
  if (!parseWidths(value, &p.in->widths)) refuseOption(kWidthMessage, widthDetail(value));
  p.in->widthGiven = true;
}

void setExpBases(OptionParse &p, const TolvexOption &o, const char *value) {
  double v;
  // Written as a negated range test so that not-a-number is refused.
  if (!decimalNumber(value, &v) || !(v >= o.def.lo && v <= o.def.hi))
    refuseOption(o.refused, valueDetail(o.def, value));
  p.in->expBases = v;
}

void setModelFile(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->in.bgFreqFile = openInput(p.files, value, false, o.refused);
  p.in->bgFreqFileName = value;
}

void setBgSeqFile(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->in.bgSeqFile = openInput(p.files, value, true, o.refused);
  p.in->bgSeqFileName = value;
}

void setReport(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->out = openReport(p.files, &p.in->reportOnStdout, value, o.refused);
}

void setJobId(OptionParse &p, const TolvexOption &o, const char *value) {
  // A text, not a number: its leading number (read as "%d" reads it) is
  // checked and the whole value stored. The field holds 3 characters and the
  // terminator: a longer value is refused rather than cut.
  int v;
  // The number may be followed by other text: "7x" reads as 7, is 2 characters long and is stored
  // as "7x". "50" fails the range and "0007" the length.
  if (sscanf(value, "%d", &v) != 1 || v < o.def.lo || v > o.def.hi || strlen(value) > 3)
    refuseOption(o.refused,
                 "-y takes a job number from 0 to 49 of at most 3 characters; got " + shellQuoted(value) + ".");
  strcpy(p.in->jobID, value);
}

void setLogos(OptionParse &p, const TolvexOption &o, const char *value) {
  if (!makeLogoDir(value)) refuseOption(o.refused, openFailure(value, errno));
  p.st->extras.logoDir = value;
}

// The seed goes into idum alone; deriveSettings copies idum into the record after the checks.
void setSeed(OptionParse &p, const TolvexOption &o, const char *value) {
  // Replaces the clock's seed; nothing has been drawn yet.
  idum = (int)wholeOptionValue(o, value);
  p.in->seedGiven = true;
}

void setControl(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->in.controlFile = openInput(p.files, value, true, o.refused);
  p.in->controlFileName = value;
}

void setShuffleOrder(OptionParse &p, const TolvexOption &o, const char *value) {
  p.in->shuffleOrder = (int)wholeOptionValue(o, value);
  p.in->shuffleGiven = true;
}

void setPeaks(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->peaks.file = openInput(p.files, value, true, o.refused);
  p.st->peaks.name = value;
}

void setGenome(OptionParse &p, const TolvexOption &o, const char *value) {
  // The stream is not kept here: the call serves to refuse a genome that does not open, and what
  // is stored is the path.
  openInput(p.files, value, false, o.refused);
  addGenomeIndexes(p.files, value);
  p.st->peaks.genome = value;
}

void setRankBy(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->peaks.rankBy = rankByName(value);
  if (p.st->peaks.rankBy == kRankDefault) refuseOption(o.refused);
}

void setSize(OptionParse &p, const TolvexOption &o, const char *value) {
  p.st->peaks.size = (int)wholeOptionValue(o, value);
}

void setKnown(OptionParse &p, const TolvexOption &, const char *value) {
  readMotifs(p.files, value, &p.st->known);
}

void setScan(OptionParse &p, const TolvexOption &, const char *value) {
  p.st->scanMotifs.clear();  // a later --scan replaces the earlier
  readMotifs(p.files, value, &p.st->scanMotifs);
  p.in->scanMode = true;
}

void setScanP(OptionParse &p, const TolvexOption &o, const char *value) {
  double v;
  if (!decimalNumber(value, &v) || !(v > 0 && v <= 1)) refuseOption(o.refused);
  p.in->scanP = v;
}

void setEvalue(OptionParse &p, const TolvexOption &o, const char *value) {
  // Above 0 (E-values above 1 are allowed: an expected count), finite.
  char *end;
  errno = 0;
  double v = strtod(value, &end);
  // In order: no number at all, text left after it, out of double's range (1e999), then the
  // bounds. strtod reads "inf" and "nan" without an error, so the last test is what refuses them.
  // errno is cleared first because strtod does not reset it on success.
  if (end == value || *end != '\0' || errno != 0 || !(v > 0 && v < INFINITY)) refuseOption(o.refused);
  p.in->evalue = v;
}

void setCompare(OptionParse &p, const TolvexOption &, const char *value) {
  // Each --compare adds one set and one name, so entry k of compareNames belongs to entry k of
  // compareSets. checkOptions counts the sets to require two files.
  p.st->compareSets.emplace_back();
  readMotifs(p.files, value, &p.st->compareSets.back());
  p.st->compareNames.push_back(value);
  p.in->compareMode = true;
}

void setEnrich(OptionParse &p, const TolvexOption &, const char *value) {
  readMotifs(p.files, value, &p.st->enrich);
}
