#pragma once
// Lookups that the module notebook, link and graph code of the main window share. Module pages
// are found among the modules notebook's pages, never by a search of every window: lane panels
// inside the pages are named "<page>_<lane>", which may equal another page's name.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "modules/base.h"
#include "shared_ui/find_window.h"

class wxBookCtrlEvent;
class wxComboBox;
class wxNotebook;
class wxWindow;

namespace modules::base {
class Base;
}
namespace shared_ui::shape_canvas {
class ShapeCanvas;
class Diagram;
}  // namespace shared_ui::shape_canvas

namespace ovu {
class ZelvoOv;
}

namespace ovu::module_pages {

using modules::base::Base;

wxNotebook& notebook(ZelvoOv& ovu);
// The pages in page order (which is creation order: pages are only ever appended).
std::vector<Base*> pages(ZelvoOv& ovu);
Base* current_page(ZelvoOv& ovu);
// The first page of that module name or label; nullptr when none.
Base* page_by_name(ZelvoOv& ovu, const std::string& name);
Base* page_by_label(ZelvoOv& ovu, const std::string& label);
std::string name_of(const Base& page);
// A window inside a page, the page itself not included.
template <class T>
T* find_in_page(Base& page, const char* name) {
    for (wxWindow* child : page.GetChildren())
        if (auto* found = shared_ui::find_typed<T>(child, name)) return found;
    return nullptr;
}
std::string label_of(const Base& page);
// The page's kind display name: its class name without "Panel".
std::string display_name(const Base& page);

shared_ui::shape_canvas::ShapeCanvas& canvas(ZelvoOv& ovu);
// The canvas's diagram; a canvas that the layout left without one gets its empty diagram here.
shared_ui::shape_canvas::Diagram& diagram(ZelvoOv& ovu);
// A combo box of the Current module or New box, by window name.
wxComboBox& combo(ZelvoOv& ovu, const char* name);

// A command's failure: an ERROR line and a box with the caption.
void report_error(ZelvoOv& ovu, const std::string& caption, const std::exception& error);

}  // namespace ovu::module_pages
