// Reading the value of each option: the setters the option table names.
// Each checks its value when the option is met, stores it, and opens the
// file it names at once (so that refusals come in command-line order); a
// refused value ends the run through errorExit with the row's message.
// The generic ones are templates on the field they set.
#pragma once
#include <string>
#include <vector>

#include "commandfiles.h"
#include "extras.h"
#include "optionrow.h"
#include "settings.h"
#include "streams.h"

struct OptionParse {
  Input *in;
  Streams *st;
  const TolvexOption *rows;  // the option table
  size_t rowCount;
  CommandFiles files;
  std::vector<bool> given;  // by row of the table: the option was met
  OptionParse(Input *i, Streams *s, const TolvexOption *r, size_t n)
      : in(i), st(s), rows(r), rowCount(n), files(s), given(n, false) {}
};

// The line after a refused value: the option, what it takes (from its row)
// and what it got.
std::string valueDetail(const OptionDef &o, const char *text);

// A whole-number value in the row's range (optionWhole); anything else ends
// the run with the row's message (a letter's with valueDetail's line: the
// long options' messages name their range already).
long wholeOptionValue(const TolvexOption &o, const char *text);

template <int Input::*Field>
void setWhole(OptionParse &p, const TolvexOption &o, const char *value) {
  p.in->*Field = (int)wholeOptionValue(o, value);
}

// A switch written 0 or 1 (-g, -l).
template <bool Input::*Field>
void setSwitch(OptionParse &p, const TolvexOption &o, const char *value) {
  p.in->*Field = wholeOptionValue(o, value) != 0;
}

// An option without a value that sets a flag.
template <bool Input::*Field, bool To>
void setFlag(OptionParse &p, const TolvexOption &, const char *) {
  p.in->*Field = To;
}

// An extra output: its temporary made now (openExtra).
template <StagedOutput ExtraOutputs::*Field, OutputSlot Slot>
void setExtra(OptionParse &p, const TolvexOption &o, const char *value) {
  openExtra(p.files, &(p.st->extras.*Field), Slot, value, o.refused);
}

// The setters of one option each.
void setInputFile(OptionParse &, const TolvexOption &, const char *);      // -i
void setWidths(OptionParse &, const TolvexOption &, const char *);         // -w
void setExpBases(OptionParse &, const TolvexOption &, const char *);       // -e
void setModelFile(OptionParse &, const TolvexOption &, const char *);      // -f
void setBgSeqFile(OptionParse &, const TolvexOption &, const char *);      // -b
void setReport(OptionParse &, const TolvexOption &, const char *);         // -o
void setJobId(OptionParse &, const TolvexOption &, const char *);          // -y
void setLogos(OptionParse &, const TolvexOption &, const char *);          // --logos
void setSeed(OptionParse &, const TolvexOption &, const char *);           // --seed
void setControl(OptionParse &, const TolvexOption &, const char *);        // --control
void setShuffleOrder(OptionParse &, const TolvexOption &, const char *);   // --shuffle-order
void setPeaks(OptionParse &, const TolvexOption &, const char *);          // --peaks
void setGenome(OptionParse &, const TolvexOption &, const char *);         // --genome
void setRankBy(OptionParse &, const TolvexOption &, const char *);         // --rank-by
void setSize(OptionParse &, const TolvexOption &, const char *);           // --size
void setKnown(OptionParse &, const TolvexOption &, const char *);          // --known
void setScan(OptionParse &, const TolvexOption &, const char *);           // --scan
void setScanP(OptionParse &, const TolvexOption &, const char *);          // --scan-p
void setEvalue(OptionParse &, const TolvexOption &, const char *);         // --evalue
void setCompare(OptionParse &, const TolvexOption &, const char *);        // --compare
void setEnrich(OptionParse &, const TolvexOption &, const char *);         // --enrich
