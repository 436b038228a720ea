// The output page's filter rules (adding, removing, clearing) and its reading and writing in
// both configuration forms.
#include <wx/combobox.h>

#include "config.h"
#include "helpers/filter_rules.h"
#include "modules/output.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::output {

namespace consts = helpers::consts;
namespace fr = helpers::filter_rules;
namespace toml = vorpel_helpers::toml;
namespace xml = vorpel_helpers::xml;
using shared_ui::from_wx;
using shared_ui::require_window;
using shared_ui::to_wx;

namespace {

constexpr char XML_SERVER[] = "xml_server";
constexpr char XML_CLIENT[] = "xml_client";

}  // namespace

void clear_rules(OutputPanel& page) { page.rule_list->Clear(); }

std::string OutputPanel::rules() const { return from_wx(rule_list->GetValue()); }

std::size_t OutputPanel::rule_count() const { return fr::rule_lines(rules()).size(); }

Keys OutputPanel::left_out_in(int written_form) const {
    Keys lost = Base::left_out_in(written_form);
    if (written_form != 4 && rule_count() != 0) lost.push_back(consts::X0_FILTER_RULES);
    return lost;
}

std::vector<const OutputPanel*> pages_with_rules(const std::vector<modules::base::Base*>& pages) {
    std::vector<const OutputPanel*> found;
    for (const modules::base::Base* page : pages) {
        const auto* output = dynamic_cast<const OutputPanel*>(page);
        if (output != nullptr && output->rule_count() != 0) found.push_back(output);
    }
    return found;
}

void OutputPanel::set_rules(const std::string& list) {
    rule_list->Clear();
    rule_list->AppendText(to_wx(list));
}

void OutputPanel::show_rule_editor(bool show) {
    rule_editor->ShowItems(show);  // the static box with every field and button in it
    Layout();
}

void OutputPanel::add_rule() {
    auto& tag = require_window<wxTextCtrl>(this, consts::FILTER_ENTRY);
    auto& relation = require_window<wxComboBox>(this, consts::FILTER_SIBLING_RELATION);
    auto& related = require_window<wxTextCtrl>(this, consts::FILTER_SIBLING_OF);
    // Blanks around a tag are dropped when its rule is read, so they are dropped here: the list
    // shows what is written, and a saved file reads back unchanged. The fields keep the typing.
    fr::Rule rule{fr::trimmed(from_wx(tag.GetValue())), from_wx(relation.GetValue()),
                  fr::trimmed(from_wx(related.GetValue()))};
    // The related tag is asked for first: a relation without it is the likelier slip.
    if (related.IsEnabled() && rule.related.empty()) {
        shared_ui::dialogs().message_box("Sibling must be set.", "Data missing",
                                         wxOK | wxICON_WARNING, this);
        return;
    }
    if (rule.tag.empty()) {
        shared_ui::dialogs().message_box("Tag that we want to clear must be set.", "Data missing",
                                         wxOK | wxICON_WARNING, this);
        return;
    }
    // A line break would split the rule's line in the list and spoil every later save; other
    // control characters have no place in a tag name either.
    const auto refused = [this](const char* field, const std::string& text) {
        const std::optional<std::string> fault = fr::control_character(text);
        if (fault) {
            shared_ui::dialogs().message_box(
                to_wx(std::string(field) + ": \"" + fr::visible_tag(text) + "\" holds " + *fault +
                      ". A tag cannot hold a line break or another control character, so no "
                      "rule was added."),
                "Invalid tag", wxOK | wxICON_WARNING, this);
        }
        return fault.has_value();
    };
    if (refused("Tag to remove", rule.tag) ||
        (related.IsEnabled() && refused("Related tag", rule.related))) {
        return;
    }
    // A rule is added in the form in use at the moment; writing reads lines of either form.
    if (config::zelvo_i_version.load() != 4) {
        set_rules(fr::add_rule_v5(rules(), rule));
        return;
    }
    if (!related.IsEnabled()) rule.relation.clear();  // the relation counts with its tag only
    try {
        set_rules(fr::add_rule_v4(rules(), rule));
    } catch (const fr::RuleLineError& e) {
        page_log().error(std::string(e.what()) + " No rule was added.");
        shared_ui::dialogs().message_box(to_wx(std::string(e.what()) + " No rule was added."),
                                         "Failed to add rule", wxOK | wxICON_ERROR, this);
    }
}

void OutputPanel::remove_rule() {
    // Positions are not indices into the text where a line end takes two characters, so the
    // insertion point is turned into a line number by the control itself.
    long column = 0, line = 0;
    std::optional<std::string> rest;
    if (rule_list->PositionToXY(rule_list->GetInsertionPoint(), &column, &line)) {
        rest = fr::remove_line(rules(), line);
    }
    if (!rest) {
        shared_ui::dialogs().message_box(
            "Found no rule to remove. Click somewhere within Filter Rules text box to mark a rule "
            "for removal.",
            "Failed to remove rule", wxOK | wxCENTRE, this);
        return;
    }
    set_rules(*rest);
}

// ---------------------------------------------------------------- the page's key lists

Keys OutputPanel::init_ignored_tags() const { return {consts::X0_FILTER_RULES}; }

Keys OutputPanel::xml_ignored_tags() const {
    return {consts::FILTER_ENTRY, consts::X0_FILTER_RULES, consts::FILTER_SIBLING_OF,
            consts::FILTER_SIBLING_RELATION, consts::X0_OUTPUT_TYPE};
}

Keys OutputPanel::toml_ignored_tags() const {
    return {consts::FILTER_ENTRY, consts::X0_FILTER_RULES, consts::FILTER_SIBLING_OF,
            consts::FILTER_SIBLING_RELATION};
}

// A client's host may look like a number; it is written as typed.
Keys OutputPanel::text_keys() const { return {consts::X0_HOST}; }

// ---------------------------------------------------------------- reading

void OutputPanel::do_init(const InitArgs& args) {
    Base::do_init(args);
    if (args.element) {
        rule_list->Enable();
        show_rule_editor(true);
        configure_group_connection(args.element->get(consts::ATTR_TYPE) !=
                                   consts::MOD_OUTPUT_CLIENT);
        if (const Element read = args.element->find(consts::X0_FILTER_RULES)) {
            set_rules(rules() + fr::list_of_element(read));
            return;  // the module's own rules, without the default ones
        }
    } else if (args.data) {
        clear_rules(*this);
        rule_list->Disable();
        show_rule_editor(false);
        const toml::Value* type = args.data->find(consts::X0_OUTPUT_TYPE);
        const bool is_server =
            type == nullptr || (type->is_string() && type->as_string() == XML_SERVER);
        server().SetValue(is_server);
        // A client needs its host: the field must not stay locked until the Server box is
        // clicked twice, which would empty it.
        if (!is_server) host().Enable();
    }
    if (form_4()) {
        const toml::Value* default_rules = defaults.find(consts::X0_FILTER_RULES);
        if (default_rules != nullptr && default_rules->is_string()) {
            set_rules(rules() + default_rules->as_string());
        }
    }
}

// ---------------------------------------------------------------- writing

void OutputPanel::do_to_xml(Element module_element, const Keys& alt_behaviour,
                            const Keys& ignored_tags) {
    // The rules are read first, so a list that cannot be written leaves the element untouched.
    xml::ElementTree rules_element("module");
    fr::append_filter_rules(rules_element.root(), rules(), name);
    const std::size_t before = module_element.children().size();
    Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
    const std::vector<Element> written = module_element.children();
    for (std::size_t i = before; i < written.size(); ++i) {
        Element element = written[i];
        if (element.tag() == consts::X0_HEARTBEAT && element.text() == "1") {
            element.set_text("30");  // the service sends its heartbeat every 30 s
        }
    }
    for (const Element& filter_rules : rules_element.root().children()) {
        module_element.append_copy(filter_rules);
    }
    // An emptied list is written as an empty element: a module without one is read with the
    // default rules, which would bring back the rules the user removed.
    if (rules_element.root().children().empty()) module_element.append(consts::X0_FILTER_RULES);
}

TOMLTable OutputPanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    toml::Value* heartbeat_value = table.find(consts::X0_HEARTBEAT);
    if (heartbeat_value != nullptr && heartbeat_value->is_bool() && heartbeat_value->as_bool()) {
        *heartbeat_value = toml::Value(30);
    }
    if (toml::Value* type = table.find(consts::X0_OUTPUT_TYPE)) {
        const bool is_server = type->is_bool() && type->as_bool();
        *type = toml::Value(is_server ? XML_SERVER : XML_CLIENT);
    }
    // A configuration set has no place for filter rules; say so rather than drop them unseen.
    if (const std::size_t count = rule_count(); count != 0) {
        tell_left_out("Module " + name + ": " + std::to_string(count) +
                      " filter rule(s) left out of its module table, since a configuration set "
                      "holds no filter rules.");
    }
    return table;
}

}  // namespace modules::output
