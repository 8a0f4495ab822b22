// Fills the manual page's defaults in from the option table at build time:
// every "{default -x}" or "{default --name}" of the page becomes the
// default that --help gives.
//
//   tolvex_manpage TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "optiontable.h"

// A default as roff text: a minus sign is "\-".
static std::string roff(const char *text) {
  std::string s;
  for (const char *p = text; *p; p++) s += *p == '-' ? std::string("\\-") : std::string(1, *p);
  return s;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: tolvex_manpage TEMPLATE OUTPUT\n");
    return 1;
  }
  std::ifstream in(argv[1]);
  std::stringstream buf;
  buf << in.rdbuf();
  std::string page = buf.str();
  if (!in) {
    fprintf(stderr, "tolvex_manpage: cannot read %s\n", argv[1]);
    return 1;
  }
  for (size_t k = 0; k < kOptionCount; k++) {
    const OptionDef &o = kOptions[k].def;
    if (!o.defaultText) continue;
    std::string token = o.letter ? std::string("{default -") + o.letter + "}"
                                 : std::string("{default --") + o.name + "}";
    for (size_t at; (at = page.find(token)) != std::string::npos;)
      page.replace(at, token.size(), roff(o.defaultText));
  }
  if (page.find("{default ") != std::string::npos) {
    fprintf(stderr, "tolvex_manpage: %s names an option without a default\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2]);
  out << page;
  out.close();
  if (!out) {
    fprintf(stderr, "tolvex_manpage: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
