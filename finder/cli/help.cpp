// Tolvex's --help and --version texts.
#include <cstdio>
#include <string>

#include "help.h"

#include "errors.h"
#include "optionsetters.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

static const char kIntro[] = "Tolvex " TOLVEX_VERSION ": finds over-represented DNA motifs in ranked sequences.\n"
                             "Usage: Tolvex -i FILE [options]\n"
                             "       Tolvex --peaks FILE --genome FASTA [options]\n";

// The group loop is outside and the row loop inside, so a group's rows need not stand together in
// the table. A group none of whose rows has a brief line, such as Job mode, leaves lines empty and
// gets no heading.
std::string helpText(const TolvexOption *rows, size_t n) {
  std::string s = kIntro;
  for (int g = 0; g < kGroups; g++) {
    std::string lines;
    for (size_t k = 0; k < n; k++) {
      const OptionDef &o = rows[k].def;
      if (o.group != g || !o.brief) continue;
      std::string line = "  " + optionHead(o);
      // The texts start after 20 characters: a head of 8 makes a line of 10, which gets 10 spaces.
      // A line already 20 long or more gets one space, so that head and text never touch.
      line += line.size() < 20 ? std::string(20 - line.size(), ' ') : " ";
      line += o.brief;
      // A plain number as the default is worth its few characters.
      if (o.defaultText && o.defaultText[0] >= '0' && o.defaultText[0] <= '9')
        line += std::string(" (default ") + o.defaultText + ")";
      lines += line + "\n";
    }
    if (!lines.empty()) s += std::string(groupName((HelpGroup)g)) + ":\n" + lines;
  }
  s += "Every option: Tolvex --help-all (job mode included); the details: man Tolvex.\n";
  return s;
}

std::string helpAllText(const TolvexOption *rows, size_t n) {
  std::string s = std::string(kIntro) + "\n";
  for (int g = 0; g < kGroups; g++) {
    std::string lines;
    for (size_t k = 0; k < n; k++) {
      const OptionDef &o = rows[k].def;
      if (o.group == g) lines += optionHelpLines(o, 15);
    }
    if (!lines.empty()) s += std::string(groupName((HelpGroup)g)) + ":\n" + lines;
  }
  return s;
}

// Runs while the options are being read: a value refused earlier on the command line ends the run
// before this text, and options after it are not looked at.
void showHelp(OptionParse &p, const TolvexOption &, const char *) {
  endWithText(helpText(p.rows, p.rowCount).c_str());
}

void showHelpAll(OptionParse &p, const TolvexOption &, const char *) {
  endWithText(helpAllText(p.rows, p.rowCount).c_str());
}

void showVersion(OptionParse &, const TolvexOption &, const char *) { endWithText("Tolvex " TOLVEX_VERSION "\n"); }
