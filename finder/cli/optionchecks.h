// The checks that span Tolvex's options, once every option is read: what
// an option needs or excludes, the outputs a mode does not write, and that
// there is an input. A refusal ends the run through errorExit.
#pragma once

#include "optionsetters.h"

void checkOptions(OptionParse &p);
