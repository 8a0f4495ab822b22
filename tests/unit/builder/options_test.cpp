#include <gtest/gtest.h>

#include "help.h"
#include "option_lists.h"
#include "options.h"

namespace {

// Everything that lists Vardel's options agrees with its table: getopt's
// tables know every name of every row (--help-all as -h's alias) and
// nothing else; --help and the manual page name each row once.
TEST(VardelOptionTable, EveryListNamesEachRowOnce) {
  const std::vector<const OptionDef *> &table = vardelDefs();
  std::map<std::string, int> by = rowsByName(table);
  EXPECT_EQ(getoptNames(table, getoptTables(table)), expectedNames(table));
  Entries rows = sorted(everyRow(table));
  EXPECT_EQ(sorted(helpRows(by, helpText(), 19)), rows);
  EXPECT_EQ(sorted(manRows(by, MAN_PAGES "/Vardel.1.in")), rows);
}

}  // namespace
