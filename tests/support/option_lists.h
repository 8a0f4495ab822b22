// What the lists of a program's options say, for the tests that hold them
// to its option table: getopt's tables, a help text and a manual page.
// Each list is read as the rows it names (by the index of the row a name
// belongs to); a name no row has is kept as itself, so that it shows.
#pragma once
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "optiondef.h"

// The names of every row ("-w", "--seed", an alias too) and the row each
// names.
inline std::map<std::string, int> rowsByName(const std::vector<const OptionDef *> &table) {
  std::map<std::string, int> by;
  for (size_t k = 0; k < table.size(); k++) {
    const OptionDef &o = *table[k];
    if (o.letter) by[std::string("-") + o.letter] = (int)k;
    for (const char *n : {o.name, o.alias})
      if (n) by[std::string("--") + n] = (int)k;
  }
  return by;
}

// A list's entries, each the rows its names belong to ("?NAME" for a name
// no row has): one entry a row, in the list's order.
using Entries = std::vector<std::string>;

inline std::string rowOf(const std::map<std::string, int> &by, const std::string &name) {
  auto it = by.find(name);
  return it == by.end() ? "?" + name : std::to_string(it->second);
}

// The rows in table order, as every list must name them.
inline Entries everyRow(const std::vector<const OptionDef *> &table) {
  Entries e;
  for (size_t k = 0; k < table.size(); k++) e.push_back(std::to_string(k));
  return e;
}

// The option names of a head ("-h, --help", "--scan FILE", ".BR \-\-centred
// \", \" \-\-centered"): every word that starts with a minus sign.
inline Entries headRows(const std::map<std::string, int> &by, const std::string &head) {
  std::istringstream words(head);
  std::string w, first;
  Entries rows;
  while (words >> w) {
    while (!w.empty() && (w.back() == ',' || w.back() == '"')) w.pop_back();
    if (w.size() < 2 || w[0] != '-') continue;
    std::string row = rowOf(by, w);
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  }
  return rows;
}

// The rows of a help text's entries: lines of two blanks and an option,
// whose text starts at `column` (or that hold the head alone). An entry
// that names two rows shows as both, joined by "+".
inline Entries helpRows(const std::map<std::string, int> &by, const std::string &text, size_t column) {
  Entries e;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 3, "  -") != 0) continue;
    // The head ends at two blanks, or at the column when one blank parts it
    // from its text; a head with a line of its own is the whole line.
    size_t end = line.find("  ", 2);
    if (end == std::string::npos) end = line.size() > column && line[column - 1] == ' ' ? column : line.size();
    Entries rows = headRows(by, line.substr(2, end - 2));
    std::string joined;
    for (const std::string &r : rows) joined += (joined.empty() ? "" : "+") + r;
    e.push_back(joined);
  }
  return e;
}

// The rows of a manual page's OPTIONS section: each ".TP" entry's head line,
// its roff minus signs ("\-") read as minus signs.
inline Entries manRows(const std::map<std::string, int> &by, const std::string &path) {
  std::ifstream in(path);
  std::string line, prev;
  bool options = false;
  Entries e;
  while (std::getline(in, line)) {
    if (line.compare(0, 4, ".SH ") == 0) options = line == ".SH OPTIONS";
    if (options && prev == ".TP") {
      std::string plain;
      for (size_t k = 0; k < line.size(); k++)
        if (!(line[k] == '\\' && k + 1 < line.size() && line[k + 1] == '-')) plain += line[k];
      size_t sp = plain.find(' ');
      Entries rows = headRows(by, sp == std::string::npos ? "" : plain.substr(sp));
      std::string joined;
      for (const std::string &r : rows) joined += (joined.empty() ? "" : "+") + r;
      e.push_back(joined);
    }
    prev = line;
  }
  return e;
}

// Every name a program's getopt tables know, with the row getopt_long's
// code leads to and ":" when it takes a value ("-w" -> "1:"), ...
inline std::map<std::string, std::string> getoptNames(const std::vector<const OptionDef *> &table,
                                                      const GetoptTables &t) {
  std::map<std::string, std::string> names;
  auto row = [&](int code, bool takes) { return std::to_string(optionIndex(table, code)) + (takes ? ":" : ""); };
  const std::string &s = t.shorts;
  names["start"] = s.substr(0, 2);
  for (size_t i = 2; i < s.size(); i++) {
    bool takes = i + 1 < s.size() && s[i + 1] == ':';
    names[std::string("-") + s[i]] = row((unsigned char)s[i], takes);
    if (takes) i++;
  }
  for (const struct option &o : t.longs) {
    if (!o.name) break;
    names[std::string("--") + o.name] = row(o.val, o.has_arg == required_argument);
  }
  return names;
}

// ... and what they must be, from the rows: every name of each row, nothing
// else, the option string starting with "+:".
inline std::map<std::string, std::string> expectedNames(const std::vector<const OptionDef *> &table) {
  std::map<std::string, std::string> names;
  names["start"] = "+:";
  for (const auto &n : rowsByName(table))
    names[n.first] = std::to_string(n.second) + (table[(size_t)n.second]->value ? ":" : "");
  return names;
}

// A list's entries sorted, to hold against everyRow (sorted too): each row
// named once, whatever the list's order.
inline Entries sorted(Entries e) {
  std::sort(e.begin(), e.end());
  return e;
}
