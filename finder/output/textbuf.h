// Formatted text appended to a string, the pages' and logos' one way of
// writing numbers and names into their markup.
#pragma once
#include <string>
#include <vector>

// Appends the printf-formatted text to s, however long it is.
void appendf(std::string &s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// 10^x written as printf's "%.2e" would write it (1.23e-05), for x down to
// where a double cannot hold the value (p-values of 1e-400 and below).
std::string scientific(double log10x);

// Text made safe for HTML and XML: & < > " ' as entities, other control
// characters as blanks.
std::string htmlEscape(const char *text);

// Text as one cell of a tab-separated table: tabs and the other control
// characters as blanks.
std::string tableCell(std::string text);

// "8, 12, 16": numbers as the outputs list them.
std::string numberList(const std::vector<int> &numbers);
