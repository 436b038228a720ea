/*
 * Builds a page with two time settings and a boss receive box, fills the box with the labels of
 * other pages and writes the page back to XML. The boss receive can be held in two places: as a
 * module name in boss_receive, set by do_init(), or as the text of the box. do_to_xml() prefers
 * the box and falls back to the name, so a configuration read and written without a choice keeps
 * its boss receive. Labels of receive pages initialised later reach the box through
 * add_boss_receive_label().
 */
#include "modules/aggregation.h"

#include <algorithm>

#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::aggregation {

namespace consts = helpers::consts;
namespace ui = shared_ui::ui_methods;
namespace xml = vorpel_helpers::xml;

namespace {

constexpr char RECEIVE_PANEL[] = "ReceivePanel";

// do_to_xml() uses this to find where the settings end and the boss receive belongs.
bool is_setting(const std::string& tag) {
    return tag == consts::X0_MATCHING_TIMEOUT || tag == consts::X0_FUZZINESS;
}

}  // namespace

bool is_receive_page(wxWindow* window) {
    // Told by class name, so this page needs no build dependency on the receive page.
    const auto* page = dynamic_cast<modules::base::Base*>(window);
    // A null window, or one that is no module page, gives a null cast and so the answer false.
    return page != nullptr && page->class_name() == RECEIVE_PANEL;
}

void add_boss_receive_label(wxWindow* modules_notebook, const wxString& label) {
    if (modules_notebook == nullptr) return;
    for (wxWindow* child : modules_notebook->GetChildren()) {
        if (auto* page = dynamic_cast<AggregationPanel*>(child)) page->boss_box().Append(label);
    }
}

AggregationPanel::AggregationPanel(wxWindow* notebook, const std::string& module_name)
    : Base(module_name) {
    // The window comes first, because do_layout() places its controls on it.
    create_window(notebook);
    do_layout();
    defaults = {{consts::X0_MATCHING_TIMEOUT, "1"}, {consts::X0_FUZZINESS, "0"}};
}

void AggregationPanel::do_layout() {
    auto* page_sizer = new wxBoxSizer(wxVERTICAL);
    auto* matching = ui::make_static_box(this, "Matching");
    ui::add_sizers(
        matching,
        {ui::make_text_ctrl(
             this, matching, "Timeout (s):", consts::X0_MATCHING_TIMEOUT,
             handler(&Base::on_float_box),
             {.tool_tip = "Indicates how long the module waits before deciding data was lost."}),
         ui::make_text_ctrl(this, matching, "Fuzziness (s):", consts::X0_FUZZINESS,
                            handler(&Base::on_float_box),
                            {.tool_tip = "Indicates maximum time difference between two "
                                         "timestamps to still be considered a match."})});
    auto* main_receive = ui::make_static_box(this, "Main receive module");
    // The box is made under the name X0_BOSS_RECEIVE, by which boss_box() and left_out_in() find
    // it again.
    ui::add_sizers(main_receive,
                   {ui::make_combo_box(this, main_receive, "Boss receive:", consts::X0_BOSS_RECEIVE,
                                       handler(&Base::on_combo_box))});
    ui::add_group_boxes(page_sizer, {matching, main_receive});
    SetSizer(page_sizer);
    Layout();
}

wxComboBox& AggregationPanel::boss_box() {
    return shared_ui::require_window<wxComboBox>(this, consts::X0_BOSS_RECEIVE);
}

Keys AggregationPanel::left_out_in(int written_form) const {
    Keys lost = Base::left_out_in(written_form);
    // The boss receive is lost only when a form-4 page is written in another form, and is reported
    // only if there is one: a name still held from reading, or a text in the box.
    if (!form_4() || written_form == 4) return lost;
    const auto* box = dynamic_cast<const wxComboBox*>(find_control(consts::X0_BOSS_RECEIVE));
    if (boss_receive || (box != nullptr && !box->GetValue().empty()))
        lost.push_back(consts::X0_BOSS_RECEIVE);
    return lost;
}

Keys AggregationPanel::xml_alt_behaviour() const { return {consts::X0_BOSS_RECEIVE}; }

// A module table carries no boss receive, in line with do_init(), which disables the box for a
// page filled from one.
Keys AggregationPanel::toml_ignored_tags() const { return {consts::X0_BOSS_RECEIVE}; }

void AggregationPanel::list_boss_candidates() {
    wxComboBox& box = boss_box();
    for (wxWindow* child : GetParent()->GetChildren()) {
        // The page is itself an aggregation page and would otherwise be offered as its own boss.
        if (child == this) continue;
        if (is_receive_page(child) || dynamic_cast<AggregationPanel*>(child) != nullptr) {
            box.Append(child->GetLabel());
        }
    }
}

void AggregationPanel::do_init(const InitArgs& args) {
    Base::do_init(args);
    if (args.element) {
        boss_box().Enable();
        list_boss_candidates();
        if (const Element child = args.element->find(consts::X0_BOSS_RECEIVE)) {
            // The element gives a module name while the box lists labels, so the name is held here
            // instead of being put in the box.
            boss_receive = child.text();
        } else {
            page_log().debug("No boss receive in provided xml.");
        }
    } else if (args.data) {
        boss_box().Disable();  // a configuration set names no boss receive
    } else {
        // A new module can choose among the pages that exist already.
        list_boss_candidates();
        page_log().error("Could not fully parse " + name +
                         ". Forward this to application maintainer alongside ZeLVO-I "
                         "configuration file(s).");
    }
}

void AggregationPanel::do_to_xml(Element module_element, const Keys& alt_behaviour,
                                 const Keys& ignored_tags) {
    const bool boss_written = std::find(ignored_tags.begin(), ignored_tags.end(),
                                        consts::X0_BOSS_RECEIVE) == ignored_tags.end();
    // Base can write the whole element when the caller leaves the boss receive out or the box has
    // a text. The rest of the method handles an empty box.
    if (!boss_written || !boss_box().GetValue().empty()) {
        Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
        return;
    }
    // Nothing chosen: the name read with the module still stands, placed where the box would
    // have written it (after the settings, before the links and the kept elements).
    Keys without_boss = ignored_tags;
    without_boss.push_back(consts::X0_BOSS_RECEIVE);
    // Base writes into a tree of its own first, because the boss receive has to go between the
    // children it makes, not after them.
    xml::ElementTree written("module");
    Base::do_to_xml(written.root(), alt_behaviour, without_boss);
    const std::vector<Element> children = written.root().children();
    std::size_t i = 0;
    // Stops at the first child that is not a setting, and `i` carries on in the last loop. With
    // timeout, fuzziness and one link, it ends at 2: the boss receive is written third and the
    // link after it.
    for (; i < children.size() && is_setting(children[i].tag()); ++i) {
        module_element.append_copy(children[i]);
    }
    if (boss_receive) {
        add_second_glance(module_element.append(consts::X0_BOSS_RECEIVE, *boss_receive),
                          consts::X0_BOSS_RECEIVE);
    } else {
        page_log().warning("Module " + name +
                           " has no boss receive module chosen, so its module element names "
                           "none.");
    }
    for (; i < children.size(); ++i) module_element.append_copy(children[i]);
}

}  // namespace modules::aggregation
