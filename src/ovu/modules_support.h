#pragma once
// Small services of the modules notebook: clearing second-glance marks of the page being left,
// a page's module label, and the module log level of the "Log level:" combo.
#include <wx/bookctrl.h>
#include <wx/event.h>

#include <cstddef>
#include <optional>
#include <string>

namespace ovu {

class ZelvoOv;

// Page-changing handler of a notebook (the modules notebook or a lane notebook): clears the
// second-glance marks of the page still selected, the one being left. Neither vetoes nor skips.
void clear_second_glance(wxBookCtrlEvent& event);

// The tab text (module label) of the page at `index` of the modules notebook, by default the
// selected page; "" when the index names no page.
std::string get_module_label(ZelvoOv& ovu, std::optional<std::size_t> index = std::nullopt);

// The module log level of a "Log level:" index: index * 10 + 10; 0 for no selection (-1).
int log_level_of_index(int index);
// The "Log level:" index of a module log level: floor((level - 10) / 10).
int index_of_log_level(int level);

// Stores the level picked in "Log level:" into the current module page; nothing without a page.
void change_module_log_level(ZelvoOv& ovu);

// "Reset log levels:" toggled: a checked box disables the "Log level:" combo, else enables it.
void use_global_log_levels(ZelvoOv& ovu, wxCommandEvent& event);

}  // namespace ovu
