// Formatted text appended to a string, the pages' and logos' one way of
// writing numbers and names into their markup.
#pragma once
#include <string>

// Appends the printf-formatted text to s, however long it is.
void appendf(std::string &s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Text made safe for HTML and XML: & < > " ' as entities, other control
// characters as blanks.
std::string htmlEscape(const char *text);
