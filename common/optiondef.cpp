/*
 * Derives the getopt_long tables and the help text from rows of option definitions. getoptTables
 * stores the result of optionCode in the long options, and optionIndex computes it again to find
 * the row, so both must be given the same table in the same order. optionHelpLines builds the head
 * and leaves the line breaking to wrapInto.
 */
#include "optiondef.h"

#include "cmdline.h"

int optionCode(const OptionDef &o, size_t k) {
  // The cast keeps letter codes at 255 or less, below kLongOptionCode, so a letter and a long-only
  // row cannot share a code.
  return o.letter ? (unsigned char)o.letter : kLongOptionCode + (int)k;
}

GetoptTables getoptTables(const std::vector<const OptionDef *> &table) {
  GetoptTables t;
  t.shorts = "+:";
  for (size_t k = 0; k < table.size(); k++) {
    const OptionDef &o = *table[k];
    int arg = o.value ? required_argument : no_argument;
    if (o.letter) t.shorts += std::string(1, o.letter) + (o.value ? ":" : "");
    for (const char *name : {o.name, o.alias})
      if (name) t.longs.push_back({name, arg, nullptr, optionCode(o, k)});
  }
  t.longs.push_back({nullptr, 0, nullptr, 0});
  return t;
}

int optionIndex(const std::vector<const OptionDef *> &table, int code) {
  for (size_t k = 0; k < table.size(); k++)
    if (optionCode(*table[k], k) == code) return (int)k;
  return -1;
}

std::string optionName(const OptionDef &o) {
  return o.letter ? std::string("-") + o.letter : std::string("--") + o.name;
}

std::string optionHead(const OptionDef &o) {
  std::string head = optionName(o);
  if (o.letter && o.name) head += std::string(", --") + o.name;
  if (o.value) head += std::string(" ") + o.value;
  return head;
}

// Joins two words that a line break must not part.
static const char kJoin = '\x01';

// Appends words, breaking lines before column 80 and starting each continued
// line under the first word.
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
    // With col at 70, a word of 8 characters ends at 79 and stays; one of 9 moves to the next
    // line.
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

std::string optionHelpLines(const OptionDef &o, size_t column) {
  std::string line = "  " + optionHead(o);
  // For column 24, a head line of 23 characters gets one blank; from 24 on, the help starts on the
  // next line.
  line += line.size() < column ? std::string(column - line.size(), ' ') : "\n" + std::string(column, ' ');
  std::string words = o.help;
  if (o.defaultText) words += std::string(" (default") + kJoin + o.defaultText + ")";
  wrapInto(line, words, column);
  return line;
}

bool optionWhole(const OptionDef &o, const char *text, long *value) {
  return wholeNumber(text, o.lo, o.hi, value);
}
