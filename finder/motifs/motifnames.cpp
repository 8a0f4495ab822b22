/*
 * Splits one-word motif labels by plain scanning; splitJoinedId cuts at the first underscore only
 * when looksLikeDatabaseId accepts the part before it.
 */
#include "motifnames.h"

#include <cctype>

bool looksLikeDatabaseId(const std::string &w) {
  size_t i = 0;
  while (i < w.size() && isalpha((unsigned char)w[i])) i++;
  size_t letters = i;
  while (i < w.size() && isdigit((unsigned char)w[i])) i++;
  // Both runs are required: "CTCF" has no digits, "6nt" no leading letters.
  if (letters == 0 || i == letters) return false;
  if (i == w.size()) return true;
  if (w[i] != '.') return false;
  size_t v = ++i;
  while (i < w.size() && isdigit((unsigned char)w[i])) i++;
  return i > v && i == w.size();
}

bool splitJoinedId(const std::string &word, std::string *id, std::string *name) {
  size_t u = word.find('_');
  if (u == std::string::npos || u == 0 || u + 1 >= word.size()) return false;
  std::string first = word.substr(0, u), rest = word.substr(u + 1);
  if (!looksLikeDatabaseId(first)) return false;
  // "ID_ID.NAME": the id repeated before the name.
  if (rest.compare(0, first.size() + 1, first + ".") == 0) rest = rest.substr(first.size() + 1);
  // "MA0139.1_MA0139.1." leaves nothing after the repeated id, and is refused before either output
  // is written.
  if (rest.empty()) return false;
  *id = first;
  *name = rest;
  return true;
}

std::string homerShortName(const std::string &field) {
  std::string s = field.substr(0, field.find('/'));
  if (!s.empty() && s.back() == ')') {
    size_t open = s.rfind('(');
    // A '(' at position 0 is kept, so "(Zf)" stays whole instead of becoming empty.
    if (open != std::string::npos && open > 0) s.erase(open);
  }
  return s.empty() ? field : s;
}
