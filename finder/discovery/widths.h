// The motif widths of a run as -w gives them: one width, a list, a range or a
// range with a step.
#pragma once
#include <string>
#include <vector>

// The refusal of a -w value: the line the finder has always printed, then
// what -w takes and what it got, quoted as a shell reads it back.
extern const char kWidthMessage[];
std::string widthDetail(const char *text);

// Reads a -w value: items separated by commas, each a width ("12"), a range
// ("8-20": every width from 8 to 20) or a range with a step ("8-20:2": 8, 10,
// ..., 20, the last one at most 20). Every number is the whole of its part,
// decimal digits only (no sign, blank or fraction), every width from
// kMinWidth to kMaxWidth, a range's end not below its start, a step at
// least 1. On success fills *widths ascending, each width once, and returns
// true; on any other text returns false and leaves *widths as it was.
bool parseWidths(const char *text, std::vector<int> *widths);

// The widths the statistics search when -w is not given (the text report
// keeps its one width): five, so that the analysis of a large input stays
// within ten of the report's searches (six, 8 to 21, took twelve).
const std::vector<int> &defaultAnalysisWidths();

// "8, 12, 16": the widths as the report names them.
std::string widthList(const std::vector<int> &widths);
