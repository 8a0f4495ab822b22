// Tolvex's --help and --version texts.
#include <cstdio>
#include <string>

#include "help.h"

#include "errors.h"
#include "optiontable.h"

#ifndef TOLVEX_VERSION
#error "TOLVEX_VERSION comes from the project version in CMakeLists.txt"
#endif

// Joins two words that a line break must not part.
static const char kJoin = '\x01';

// Appends words to the help text, breaking lines before column 80 and
// starting each continued line under the first word.
static void wrapInto(std::string &out, const std::string &words, size_t indent) {
  size_t col = indent;
  size_t at = 0;
  bool first = true;
  while (at < words.size()) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(at, end - at);
    for (char &c : word)
      if (c == kJoin) c = ' ';
    if (!first && col + 1 + word.size() > 79) {
      out += "\n" + std::string(indent, ' ');
      col = indent;
    } else if (!first) {
      out += ' ';
      col++;
    }
    out += word;
    col += word.size();
    first = false;
    at = end + 1;
  }
  out += '\n';
}

// The head of an option as --help shows it: "-w N", "--scan FILE".
static std::string optionHead(const OptionInfo &o) {
  std::string head = o.letter ? std::string("-") + o.letter : std::string("--") + o.name;
  if (o.letter == 'h' || (o.name && std::string(o.name) == "help")) head = "-h, --help";
  if (o.value) head += std::string(" ") + o.value;
  return head;
}

static const char kIntro[] = "Tolvex " TOLVEX_VERSION ": finds over-represented DNA motifs in ranked sequences.\n"
                             "Usage: Tolvex -i FILE [options]\n"
                             "       Tolvex --peaks FILE --genome FASTA [options]\n";

static std::string helpText() {
  std::string s = kIntro;
  for (int g = 0; g < kGroups; g++) {
    std::string lines;
    for (size_t k = 0; k < kOptionCount; k++) {
      const OptionInfo &o = kOptions[k];
      if (o.group != g || !o.brief) continue;
      std::string line = "  " + optionHead(o);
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

static std::string helpAllText() {
  std::string s = std::string(kIntro) + "\n";
  for (int g = 0; g < kGroups; g++) {
    std::string lines;
    for (size_t k = 0; k < kOptionCount; k++) {
      const OptionInfo &o = kOptions[k];
      if (o.group != g) continue;
      std::string line = "  " + optionHead(o);
      // A head too long for its column gets a line of its own.
      line += line.size() < 15 ? std::string(15 - line.size(), ' ') : "\n" + std::string(15, ' ');
      std::string words = o.help;
      if (o.defaultText) words += std::string(" (default") + kJoin + o.defaultText + ")";
      lines += line;
      wrapInto(lines, words, 15);
    }
    if (!lines.empty()) s += std::string(groupName((HelpGroup)g)) + ":\n" + lines;
  }
  return s;
}

void printHelp() { endWithText(helpText().c_str()); }

void printHelpAll() { endWithText(helpAllText().c_str()); }

void printVersion() { endWithText("Tolvex " TOLVEX_VERSION "\n"); }
