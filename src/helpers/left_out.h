#pragma once
// The list of what a configuration written in the other form leaves out, as the box before
// the write shows it: a key that many modules lose is named once with those modules, so the
// few keys that are the user's own stand out on their modules' lines.
#include <cstddef>
#include <string>
#include <vector>

namespace helpers::left_out {

// One module of the pages and what the written document lacks of it.
struct Module {
    std::string shown;              // as the user knows it: "Entry (r1)", or "r1"
    std::vector<std::string> keys;  // keys and elements by their names as written, page order
    bool whole = false;             // the written form has no place for the module at all
};

// Settings outside the modules that the written form has no place for, named where the user
// meets them: the keys of the global document ("global.toml"), or the fields of the Global box.
struct Global {
    std::string place;
    std::vector<std::string> keys;
};

// A key lost by this many modules or more is named once, on a line of its own with the modules
// after it. A key so widespread comes from the file or the site (a file's DEFAULT, the logging
// keys every module carries) and would otherwise repeat on every module's line; a key held by
// one to three modules is most likely the user's own setting and stays on their lines, where it
// stands out.
inline constexpr std::size_t GROUPED_FROM = 4;

// The lines of the list, in this order:
// - each module left out whole: "q1: the whole module";
// - each module's own keys, those fewer than GROUPED_FROM modules lose: "Entry (r1): a, b";
// - the keys many modules lose, keys lost by the same modules on one line:
//   "log_level, log_level_console: every module" when every one of the `all_modules` modules
//   written loses them, else "save_original: r1, r2, r3, r4 (4 modules)";
// - the `global` settings: "global.toml: a, b", "Global box: Update host".
// Nothing for nothing left out.
std::vector<std::string> lines(const std::vector<Module>& modules, std::size_t all_modules,
                               const Global& global);

}  // namespace helpers::left_out
