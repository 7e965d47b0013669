/*
 * Test support: the data base that "make -p" prints, read back: the
 * variables with their origins, the targets with their rules and stems,
 * and the pattern rules, in the entry form of MakefileRun.h. A recipe line
 * continued with a backslash is given as the reader keeps it: the line
 * after the backslash without its first TAB.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_GNU_DATABASE_H
#define RECIPE_LOOM_TESTS_SUPPORT_GNU_DATABASE_H

#include <map>
#include <string>
#include <vector>

namespace recipe_loom::testing {

struct GnuVariable {
    // "default", "makefile", "environment", "automatic", "command line", ...
    std::string origin;
    bool is_simple = false;
    std::string value;
};

struct GnuDatabase {
    std::map<std::string, GnuVariable> variables;
    // Target -> its rules' entries joined (one block per "::" rule).
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> stems;
    std::vector<std::string> pattern_rules;
};

GnuDatabase parse_gnu_database(const std::string& output);

// "make -p args..." in the folder, read back.
GnuDatabase gnu_database(const std::string& folder, const std::vector<std::string>& args);

}  // namespace recipe_loom::testing

#endif
