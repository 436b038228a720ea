/*
 * Ties together the names a module kind goes by: kind constant, page class, configuration name,
 * display name and colour. build_registry fills one table for each relation, and the Registry
 * methods answer by scanning a table from the front. Kinds and display names that are unknown end
 * at the custom kind, while the other lookups answer nullopt. The tables are written out
 * separately, so a new kind has to be entered in each one that should know it.
 */
#include "ovu/module_registry.h"

#include "helpers/consts.h"
#include "modules/aggregation.h"
#include "modules/base.h"
#include "modules/custom.h"
#include "modules/hysteresis.h"
#include "modules/output.h"
#include "modules/receive.h"
#include "modules/status.h"

namespace ovu::module_registry {

namespace consts = helpers::consts;

namespace {

// Linear search in table order, where the first match wins. The pointer leads into the table
// itself, so it holds only while the table lives unchanged; null means the key is absent.
template <class Value>
const Value* find(const Ordered<Value>& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) return &v;
    return nullptr;
}

// A page class and its factory. The factory of a class stays empty until its page is built;
// such a kind is served by the custom page meanwhile.
PageClass page(const char* class_name, PageFactory factory = {}) {
    return PageClass{class_name, std::move(factory)};
}

// The factory of a page class that takes (modules notebook, module name).
template <class Page>
PageFactory factory_of() {
    // The lambda captures nothing, so the stored factory can be called at any time. It hands back
    // a bare pointer that the registry does not keep or delete.
    return [](wxWindow* notebook, const std::string& name) -> modules::base::Base* {
        return new Page(notebook, name);
    };
}

}  // namespace

// Only a suffix at the very end is cut, and only once: "OutputPanel" gives "Output", while a name
// without the suffix comes back unchanged.
std::string display_name_of_class(std::string_view class_name) {
    std::string_view name = class_name;
    if (name.ends_with(PANEL_SUFFIX)) name.remove_suffix(std::string_view(PANEL_SUFFIX).size());
    return std::string(name);
}

// Must run after the toolkit has started, because the colour table uses wxWidgets' stock brushes.
Registry build_registry() {
    Registry r;
    // Entries without a factory still record their class name, but make_page builds a custom page
    // for them. Two kinds, MOD_OUTPUT and MOD_OUTPUT_CLIENT, share one page class.
    r.module_map = {
        {consts::MOD_AGGREGATION,
         page("AggregationPanel", factory_of<modules::aggregation::AggregationPanel>())},
        {consts::MOD_ALARM, page("AlarmPanel")},
        {consts::MOD_CAN, page("CanPanel")},
        {consts::MOD_CAMERA, page("CameraPanel")},
        {consts::MOD_QTU, page("QTUPanel")},
        {consts::MOD_CUSTOM, page(CUSTOM_PANEL, factory_of<modules::custom::CustomPanel>())},
        {consts::MOD_EFOY, page("EfoyPanel")},
        {consts::MOD_HYSTERESIS,
         page("HysteresisPanel", factory_of<modules::hysteresis::HysteresisPanel>())},
        {consts::MOD_OUTPUT, page("OutputPanel", factory_of<modules::output::OutputPanel>())},
        {consts::MOD_OUTPUT_CLIENT,
         page("OutputPanel", factory_of<modules::output::OutputPanel>())},
        {consts::MOD_PAPAGO, page("PapagoPanel")},
        {consts::MOD_PICTURE, page("PicturePanel")},
        {consts::MOD_RECEIVE, page("ReceivePanel", factory_of<modules::receive::ReceivePanel>())},
        {consts::MOD_STATUS, page("StatusPanel", factory_of<modules::status::StatusPanel>())},
    };
    // Read in both directions, by kind_of_conf_name and conf_name_of_kind. MOD_QTU and
    // MOD_OUTPUT_CLIENT have no entry, so asking for their configuration name gives nullopt.
    r.conf_module_map = {
        {"aggregation", consts::MOD_AGGREGATION},
        {"alarm", consts::MOD_ALARM},
        {"can", consts::MOD_CAN},
        {"camera", consts::MOD_CAMERA},
        {"custom", consts::MOD_CUSTOM},
        {"efoy", consts::MOD_EFOY},
        {"hysteresis", consts::MOD_HYSTERESIS},
        {"output", consts::MOD_OUTPUT},
        {"papago", consts::MOD_PAPAGO},
        {"picture", consts::MOD_PICTURE},
        {"acquisition", consts::MOD_RECEIVE},
        {"status", consts::MOD_STATUS},
    };
    // Also the source and order of display_names(). "Custom" is left out, so it is not in that
    // list, yet kind_of_display_name("Custom") still gives MOD_CUSTOM through its fallback.
    r.mod_name_map = {
        {"Aggregation", consts::MOD_AGGREGATION},
        {"Alarm", consts::MOD_ALARM},
        {"Can", consts::MOD_CAN},
        {"Camera", consts::MOD_CAMERA},
        {"QTU", consts::MOD_QTU},
        {"Efoy", consts::MOD_EFOY},
        {"Hysteresis", consts::MOD_HYSTERESIS},
        {"Output", consts::MOD_OUTPUT},
        {"Papago", consts::MOD_PAPAGO},
        {"Picture", consts::MOD_PICTURE},
        {"Receive", consts::MOD_RECEIVE},
        {"Status", consts::MOD_STATUS},
    };
    // A class maps to one kind only: an output page made for MOD_OUTPUT_CLIENT is reported as
    // MOD_OUTPUT, so the class name cannot tell the two apart.
    r.mod_type_map = {
        {"AggregationPanel", consts::MOD_AGGREGATION},
        {"AlarmPanel", consts::MOD_ALARM},
        {"CanPanel", consts::MOD_CAN},
        {"CameraPanel", consts::MOD_CAMERA},
        {CUSTOM_PANEL, consts::MOD_CUSTOM},
        {"QTUPanel", consts::MOD_QTU},
        {"EfoyPanel", consts::MOD_EFOY},
        {"HysteresisPanel", consts::MOD_HYSTERESIS},
        {"OutputPanel", consts::MOD_OUTPUT},
        {"PapagoPanel", consts::MOD_PAPAGO},
        {"PicturePanel", consts::MOD_PICTURE},
        {"ReceivePanel", consts::MOD_RECEIVE},
        {"StatusPanel", consts::MOD_STATUS},
    };
    // Keyed by display name, not class name; a key must equal what display_name_of_class returns,
    // or colour_of_class finds nothing.
    r.mod_colours = {
        {"Aggregation", wxBrush(wxColour("#AFF8D8"))},
        {"Alarm", wxBrush(wxColour("#FFABAB"))},
        {"Can", *wxLIGHT_GREY_BRUSH},
        {"Camera", wxBrush(wxColour("#6EB5FF"))},
        {"Custom", *wxGREY_BRUSH},
        {"QTU", wxBrush(wxColour("#FFC9DE"))},
        {"Efoy", wxBrush(wxColour("#FFDAC1"))},
        {"Hysteresis", wxBrush(wxColour("#85E3FF"))},
        {"Output", wxBrush(wxColour("#E7FFAC"))},
        {"Papago", wxBrush(wxColour("#E132FA"))},
        {"Picture", wxBrush(wxColour("#FFF5BA"))},
        {"Receive", *wxWHITE_BRUSH},
        {"Status", wxBrush(wxColour("#D5AAFF"))},
    };
    return r;
}

const PageClass& Registry::page_class(std::string_view kind) const {
    if (const PageClass* cls = find(module_map, kind)) return *cls;
    // Dereferenced without a check, so module_map must contain MOD_CUSTOM; a registry with an
    // empty map cannot be asked.
    return *find(module_map, consts::MOD_CUSTOM);
}

// Tries the kind's own factory, then the custom one. MOD_ALARM, for example, is found but has no
// factory, so a CustomPanel is created under the given name. Null comes back only when the custom
// entry has no factory either, which build_registry rules out.
modules::base::Base* Registry::make_page(std::string_view kind, wxWindow* modules_notebook,
                                         const std::string& name) const {
    const PageClass& cls = page_class(kind);
    if (cls.factory) return cls.factory(modules_notebook, name);
    const PageClass& custom = page_class(consts::MOD_CUSTOM);
    if (custom.factory) return custom.factory(modules_notebook, name);
    return nullptr;
}

std::string Registry::kind_of_display_name(std::string_view display_name) const {
    const std::string* kind = find(mod_name_map, display_name);
    // An unknown display name is not an error here, so a caller cannot tell it from a real custom
    // module.
    return kind != nullptr ? *kind : std::string(consts::MOD_CUSTOM);
}

std::optional<std::string> Registry::kind_of_conf_name(std::string_view conf_name) const {
    const std::string* kind = find(conf_module_map, conf_name);
    if (kind == nullptr) return std::nullopt;
    return *kind;
}

// Searches the table by value, so the first entry with that kind decides: MOD_RECEIVE gives
// "acquisition".
std::optional<std::string> Registry::conf_name_of_kind(std::string_view kind) const {
    for (const auto& [conf_name, k] : conf_module_map)
        if (k == kind) return conf_name;
    return std::nullopt;
}

std::optional<std::string> Registry::kind_of_class(std::string_view class_name) const {
    const std::string* kind = find(mod_type_map, class_name);
    if (kind == nullptr) return std::nullopt;
    return *kind;
}

std::optional<wxBrush> Registry::colour_of_class(std::string_view class_name) const {
    // The temporary string from display_name_of_class lives until this statement ends, long enough
    // for the search; the brush found belongs to the table and is returned as a copy.
    const wxBrush* brush = find(mod_colours, display_name_of_class(class_name));
    if (brush == nullptr) return std::nullopt;
    return *brush;
}

// The names come in table order, from "Aggregation" to "Status", not sorted here.
std::vector<std::string> Registry::display_names() const {
    std::vector<std::string> names;
    for (const auto& [name, kind] : mod_name_map) names.push_back(name);
    return names;
}

}  // namespace ovu::module_registry
