/*
 * Turns pages and their links into graph levels, rows and boxes, and edits the label lists that
 * name modules. The layout registers every name, resolves links to indexes, sweeps levels down the
 * links until each module is placed or the bound is reached, then cuts the levels into rows and
 * sizes the boxes. The sweeps share one set of parallel vectors, changed in place, so page order
 * affects how many sweeps are needed. The label functions are independent of the layout and work
 * on copies.
 */
#include "helpers/module_graph.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace helpers::module_graph {

namespace {

// The working maps of one layout, keyed by module name in page order. Vectors indexed by the
// name's position keep the page order that a sorted map would lose.
struct Modules {
    // All vectors below run parallel to this one: position i is the same module in each, so add
    // must extend every one of them together.
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> index;
    std::vector<int> hierarchy;
    // already_set starts at 1 and is cleared for a module once a link points at it; a sweep sets
    // it again when parent_count reaches 0.
    std::vector<char> already_set, one_downstream, no_upstream;
    std::vector<int> parent_count;
    // The modules that passed their level on to a module are not kept: a module goes at the end
    // of its row whoever its parents are, and keeping them cost most of a long sweep run.

    void add(const std::string& name) {
        // A second page with the same name gets no new index, so the module keeps its first place
        // and appears once in the levels.
        if (index.contains(name)) {
            reset(index[name]);
            return;
        }
        index.emplace(name, names.size());
        names.push_back(name);
        hierarchy.push_back(0);
        already_set.push_back(1);
        one_downstream.push_back(0);
        no_upstream.push_back(1);
        parent_count.push_back(0);
    }
    void reset(std::size_t i) {
        hierarchy[i] = 0;
        already_set[i] = 1;
        one_downstream[i] = 0;
        no_upstream[i] = 1;
        parent_count[i] = 0;
    }
    bool all_set() const {
        return std::all_of(already_set.begin(), already_set.end(), [](char s) { return s != 0; });
    }
};

// A page's links by module index, dangling names left out.
using IndexedLinks = std::vector<std::pair<std::size_t, std::vector<std::size_t>>>;

// One sweep: every placed module passes its level on along its links. Changes act at once.
void sweep(Modules& m, const IndexedLinks& pages) {
    for (const auto& [n, links] : pages) {
        for (std::size_t d : links) {
            if (!m.already_set[n]) continue;
            m.parent_count[d] -= 1;
            if (m.parent_count[d] == 0) m.already_set[d] = 1;
            // A target's level only rises, so it ends up below its deepest parent. With a->b->c->d
            // and x->d, pages in the order a, b, c, x, d, module d reaches level 3 through c; x
            // would add nothing and is itself moved from 0 to 2.
            if (m.hierarchy[d] < m.hierarchy[n] + 1) m.hierarchy[d] = m.hierarchy[n] + 1;
            // A source with a single link sits directly above the module it feeds.
            if (m.no_upstream[n] && m.one_downstream[n]) m.hierarchy[n] = m.hierarchy[d] - 1;
        }
    }
}

// The widest row fills the canvas exactly, with a gap before, between and after its boxes. For
// width 300 and 3 boxes the gap is 300/3/5 = 20 and a box is 100 - 20 - 20/3 = 73.33 wide: 4 gaps
// and 3 boxes make 300. Heights follow the same scheme with a third instead of a fifth.
void place_boxes(Layout& out, double width, double height) {
    std::size_t max_mods = 0;
    for (const auto& row : out.rows) max_mods = std::max(max_mods, row.size());
    // Without any module the divisions below would be by zero.
    if (max_mods == 0) return;
    const double mods = static_cast<double>(max_mods);
    const double levels = static_cast<double>(out.rows.size());
    const double x_spacing = width / mods / 5;
    const double module_width = width / mods - x_spacing - x_spacing / mods;
    const double y_spacing = height / levels / 3;
    const double module_height = height / levels - y_spacing - y_spacing / levels;
    double y_start = y_spacing + module_height / 2;
    std::set<std::string> placed;
    for (const auto& row : out.rows) {
        const double n = static_cast<double>(row.size());
        // Each box missing from the widest row shifts the start by half a box and half a gap,
        // which centres the row. With the numbers above, a single box starts at 2 * (10 + 36.67) +
        // 20 + 36.67 = 150.
        double x_start =
            (mods - n) * (0.5 * x_spacing + 0.5 * module_width) + x_spacing + module_width / 2;
        for (const auto& name : row) {
            if (!placed.insert(name).second) continue;
            out.boxes.push_back({name, x_start, y_start, module_width, module_height});
            x_start += x_spacing + module_width;
        }
        y_start += y_spacing + module_height;
    }
}

}  // namespace

// Up to 100 pages give 1000 sweeps; 150 pages give 1500. The bound is what ends the loop in layout
// when a cycle can never be placed.
int sweep_bound(std::size_t page_count) {
    return static_cast<int>(std::max<std::size_t>(1000, 10 * page_count));
}

std::vector<std::vector<std::string>> rows_of(std::vector<std::pair<std::string, int>> levels) {
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::vector<std::string>> rows;
    // The lowest level must be 0 or more, or rows.back() would be called with no row open; the
    // sweeps never take a level below 0. Levels 0, 2, 2 give three rows: the first 2 opens row 1,
    // and the second still exceeds 1 and opens row 2.
    int curr_index = -1;
    for (const auto& [name, level] : levels) {
        if (level > curr_index) {
            ++curr_index;
            rows.emplace_back();
        }
        // Every module goes at the end of its row, which keeps page order within a row.
        rows.back().push_back(name);
    }
    return rows;
}

Layout layout(const std::vector<PageLinks>& pages, double width, double height) {
    Layout out;
    Modules m;
    // All names go in before any link is resolved, since a link may point to a later page and
    // would otherwise be reported as dangling.
    for (const auto& page : pages) m.add(page.name);

    IndexedLinks indexed;
    for (const auto& page : pages) {
        const std::size_t n = m.index.at(page.name);
        // Counted before dangling names go: this call still sees them as links.
        if (page.links.size() == 1) m.one_downstream[n] = 1;
        std::vector<std::size_t> links;
        for (const auto& name : page.links) {
            const auto found = m.index.find(name);
            if (found == m.index.end()) {
                out.dangling.emplace_back(page.name, name);
                continue;
            }
            const std::size_t d = found->second;
            // A link's target has to wait for its parents. A module linked twice from one page is
            // counted twice here and also visited twice per sweep.
            m.already_set[d] = 0;
            m.no_upstream[d] = 0;
            m.parent_count[d] += 1;
            links.push_back(d);
        }
        indexed.emplace_back(n, std::move(links));
    }

    const int bound = sweep_bound(pages.size());
    int sweeps = 0;
    // Two modules that link only to each other both start unplaced, so no sweep changes anything
    // and the loop runs to the bound. The layout is still drawn from the levels reached, with
    // recursion set.
    do {
        sweep(m, indexed);
        ++sweeps;
    } while (!m.all_set() && sweeps < bound);
    out.recursion = !m.all_set();

    for (std::size_t i = 0; i < m.names.size(); ++i)
        out.levels.emplace_back(m.names[i], m.hierarchy[i]);
    out.rows = rows_of(out.levels);
    place_boxes(out, width, height);
    return out;
}

// Gaps are filled first: with m_1 and m_3 taken, the result is m_2. The search has no upper end,
// so `taken` must refuse some candidate.
std::string generate_name(const std::string& prefix,
                          const std::function<bool(const std::string&)>& taken) {
    for (unsigned long n = 1;; ++n) {
        std::string candidate = prefix + "_" + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

namespace {

// Empty parts are kept, so "a  b" gives "a", "" and "b", and joining the parts again restores the
// text exactly.
std::vector<std::string> split_spaces(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(' ', start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string join_spaces(const std::vector<std::string>& parts) {
    std::string out;
    // The separator depends on the position, not on whether the text is still empty, so that a
    // leading empty part keeps its blank.
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : " ") + parts[i];
    return out;
}

}  // namespace

std::string remove_camera(const std::string& cams, const std::string& label) {
    auto parts = split_spaces(cams);
    const auto found = std::find(parts.begin(), parts.end(), label);
    if (found == parts.end()) return cams;
    parts.erase(found);
    return join_spaces(parts);
}

std::string rename_camera(const std::string& cams, const std::string& old_label,
                          const std::string& new_label) {
    auto parts = split_spaces(cams);
    // Whole parts are compared, so renaming r1 leaves r10 alone. The sort runs even if nothing
    // matched, and empty parts move to the front.
    std::replace(parts.begin(), parts.end(), old_label, new_label);
    std::sort(parts.begin(), parts.end());  // by character codes, as bytes compare
    return join_spaces(parts);
}

std::vector<std::string> remove_boss_receive(std::vector<std::string> items,
                                             const std::string& label) {
    const auto found = std::find(items.begin(), items.end(), label);
    if (found != items.end()) items.erase(found);
    return items;
}

std::pair<std::vector<std::string>, int> rename_boss_receive(std::vector<std::string> items,
                                                             int selection,
                                                             const std::string& old_label,
                                                             const std::string& new_label) {
    std::string remembered;
    const bool selected = selection >= 0 && selection < static_cast<int>(items.size());
    if (selected) {
        remembered = items[static_cast<std::size_t>(selection)];
        // The remembered text has to follow the rename, or the search after the replacement would
        // not find it. That search returns the first equal item: renaming b to a in [a, b] with b
        // selected gives index 0.
        if (remembered == old_label) remembered = new_label;
    }
    std::replace(items.begin(), items.end(), old_label, new_label);
    int index = -1;
    if (selected) {
        const auto found = std::find(items.begin(), items.end(), remembered);
        if (found != items.end()) index = static_cast<int>(found - items.begin());
    }
    return {std::move(items), index};
}

}  // namespace helpers::module_graph
