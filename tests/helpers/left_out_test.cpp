/*
 * Checks how keys left out of modules are turned into short report lines. A key found in up to
 * three modules stays on each module's own line; from four on it is named once, with the modules
 * listed or, if it is in all of them, with "every module". Lines come in a fixed order: whole
 * modules, single modules, shared keys, then the global settings.
 */
#include "helpers/left_out.h"

#include <gtest/gtest.h>

namespace {

using helpers::left_out::lines;
using helpers::left_out::Module;

// Builds modules m1, m2 and so on with the same keys, none of them left out whole.
std::vector<Module> numbered(int count, const std::vector<std::string>& keys) {
    std::vector<Module> modules;
    for (int i = 1; i <= count; ++i) modules.push_back({"m" + std::to_string(i), keys, false});
    return modules;
}

// The total is passed separately because modules with nothing left out need not be in the list:
// four listed modules out of seven get a count, not "every module".
TEST(LeftOut, AKeyOfManyModulesIsNamedOnceAndTheFewKeepTheirLines) {
    struct Case {
        const char* name;
        std::vector<Module> modules;
        std::size_t all_modules;
        helpers::left_out::Global global;
        std::vector<std::string> expected;
    };
    std::vector<Module> mixed = numbered(5, {"log_level"});
    mixed[0] = {"Entry (r1)", {"custom_key", "log_level", "nested"}, false};
    // Here zone is in four modules and lane_group in five. The sets differ, so the keys get
    // separate lines although four modules have both.
    std::vector<Module> four_of_six = numbered(6, {});
    for (int i = 0; i < 4; ++i) four_of_six[i].keys = {"zone", "lane_group"};
    four_of_six[4].keys = {"lane_group"};
    // All four modules have log_level, but q1 is left out whole and its keys do not count. Three
    // remain, which is too few for a shared line.
    std::vector<Module> whole = numbered(4, {"log_level"});
    whole[1] = {"q1", {"log_level", "port"}, true};
    const std::vector<Case> cases = {
        {"nothing", numbered(3, {}), 3, {}, {}},
        {"three modules keep their lines",
         numbered(3, {"a", "b"}),
         3,
         {},
         {"m1: a, b", "m2: a, b", "m3: a, b"}},
        {"every module, the user's keys on their module's line first",
         mixed,
         5,
         {},
         {"Entry (r1): custom_key, nested", "log_level: every module"}},
        {"not every module: named with a count, keys of the same modules on one line",
         numbered(4, {"log_level", "log_level_console"}),
         7,
         {},
         {"log_level, log_level_console: m1, m2, m3, m4 (4 modules)"}},
        {"keys of the same modules share a line, others get their own",
         four_of_six,
         6,
         {},
         {"zone: m1, m2, m3, m4 (4 modules)", "lane_group: m1, m2, m3, m4, m5 (5 modules)"}},
        {"a module left out whole first, its keys not counted",
         whole,
         4,
         {},
         {"q1: the whole module", "m1: log_level", "m3: log_level", "m4: log_level"}},
        {"a key twice in one module counts once",
         numbered(3, {"a", "a"}),
         3,
         {},
         {"m1: a", "m2: a", "m3: a"}},
        {"the global settings last",
         numbered(1, {"x:y"}),
         1,
         {"global.toml", {"extra_global_key", "GLOBAL.region"}},
         {"m1: x:y", "global.toml: extra_global_key, GLOBAL.region"}},
        {"a field of the Global box",
         numbered(1, {}),
         1,
         {"Global box", {"Update host"}},
         {"Global box: Update host"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole list, so the order of the lines is checked along with their text.
        EXPECT_EQ(lines(c.modules, c.all_modules, c.global), c.expected);
    }
}

}  // namespace
