#pragma once
// The layout of the module graph and the naming and list rules of the module notebook, without
// any window: the main window hands in what its pages hold and draws what comes out.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace helpers::module_graph {

// One module page as the graph sees it: its module name and the names of its downstream links
// in the order its set yields them.
struct PageLinks {
    std::string name;
    std::vector<std::string> links;
};

// A box by its centre and size, in canvas pixels.
struct BoxPlace {
    std::string name;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Layout {
    // Module name -> graph level, in page order (a name borne by two pages appears once).
    std::vector<std::pair<std::string, int>> levels;
    // Rows of module names, top row first, each left to right.
    std::vector<std::vector<std::string>> rows;
    // One box per module, row by row, left to right.
    std::vector<BoxPlace> boxes;
    // (page, missing name) for every link naming a module that has no page, in page order.
    std::vector<std::pair<std::string, std::string>> dangling;
    // Some modules could not be placed: no source reaches them.
    bool recursion = false;
};

// Places the pages of the modules notebook on a canvas of width x height pixels.
Layout layout(const std::vector<PageLinks>& pages, double width, double height);

// Rows from (module name, level) pairs in page order: a stable sort by level, a new row for each
// pair whose level exceeds the index of the last row opened.
std::vector<std::vector<std::string>> rows_of(std::vector<std::pair<std::string, int>> levels);

// The most sweeps the level computation makes for a number of pages.
int sweep_bound(std::size_t page_count);

// "<prefix>_<n>" for the first n from 1 that `taken` refuses.
std::string generate_name(const std::string& prefix,
                          const std::function<bool(const std::string&)>& taken);

// A picture page's served-camera text with the first occurrence of `label` removed; the rest
// keeps its order. Parts are separated by single spaces.
std::string remove_camera(const std::string& cams, const std::string& label);
// The served-camera text with every `old_label` replaced by `new_label`, then sorted.
std::string rename_camera(const std::string& cams, const std::string& old_label,
                          const std::string& new_label);

// An aggregation page's boss-receive items with the first item equal to `label` removed.
std::vector<std::string> remove_boss_receive(std::vector<std::string> items,
                                             const std::string& label);
// Items with every `old_label` replaced, and the index to select afterwards: the selected item
// keeps its place under its new label; -1 when nothing was selected.
std::pair<std::vector<std::string>, int> rename_boss_receive(std::vector<std::string> items,
                                                             int selection,
                                                             const std::string& old_label,
                                                             const std::string& new_label);

}  // namespace helpers::module_graph
