// The custom page: the module as text, its conversions and its validation.
#include "modules/custom.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <stdexcept>

#include "helpers/text_forms.h"
#include "helpers/validators.h"
#include "modules/graph_host.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"

namespace modules::custom {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace xml = vorpel_helpers::xml;
using base::Element;
using base::InitArgs;
using base::Keys;
using base::TOMLTable;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

// Keys of a form-5 module table. do_init writes them into a new page's text and validate_toml
// looks them up there.
constexpr char MODULE_TYPE[] = "module_type";
constexpr char MODULE_NAME[] = "module_name";
constexpr char INVALID_MODULE[] = "Invalid module";

// The text of a module element as the editor shows it: indented, plain ASCII (other
// characters as references), no declaration, a line end after the closing tag.
std::string element_text(const Element& element) {
    return element.to_string({.pretty = true, .declaration = false, .encoding = "ASCII"});
}

// Starting text of a new form-4 page. It already carries the type attribute and the name element
// that validate_xml asks for.
std::string new_element_text(const std::string& module_name) {
    xml::ElementTree tree(consts::X_MODULE);
    tree.root().set(consts::ATTR_TYPE, consts::MOD_CUSTOM);
    tree.root().append(consts::X0_NAME, module_name);
    return element_text(tree.root());
}

// Collects the links as a set, so a repeated link counts once. Links without text are skipped, and
// a missing list gives an empty set.
std::set<std::string> downstream_of(const Element& module_element) {
    std::set<std::string> links;
    if (const Element list = module_element.find(consts::X0_DOWNSTREAM_MODULES)) {
        for (const Element& link : list.findall(consts::X1_DOWNSTREAM_MODULE)) {
            if (const auto text = link.text()) links.insert(*text);
        }
    }
    return links;
}

// Whether a text that a write in one form cannot read reads as the other form: then the page
// holds that form's module, not a typing fault.
bool reads_as_toml(const std::string& text) {
    try {
        toml::parse(text);
        return true;
    } catch (const toml::ParseError&) {
        return false;
    }
}

bool reads_as_xml(const std::string& text) {
    try {
        xml::ElementTree::parse_text_verbatim(text);
        return true;
    } catch (const xml::ParseError&) {
        return false;
    }
}

// Compares plain ranges instead of calling std::isalnum, so the locale has no influence and the
// bytes of non-ASCII letters are refused.
bool is_conf_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

}  // namespace

// Returns the message to show, or nothing when the value is acceptable. The type test comes first
// because as_string needs a text. "my-type_2" passes; "my type" fails on the blank.
std::optional<std::string> module_type_fault(const toml::Value& value) {
    if (!value.is_string()) {
        return "The value of module_type must be a text, but is " +
               std::string(toml::type_name(value.type())) + ".";
    }
    const std::string& type = value.as_string();
    // The empty text needs its own test, since std::all_of is true for an empty range.
    if (type.empty() || !std::all_of(type.begin(), type.end(), is_conf_name_character)) {
        return "The value of module_type \"" + type +
               "\" must be made of letters, digits, \"_\" and \"-\" only.";
    }
    return std::nullopt;
}

CustomPanel::CustomPanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    do_layout();
}

// The editor gets the window name X0_DATA, by which editor() finds it again. The controls belong
// to this panel as their parent, so nothing here deletes them.
void CustomPanel::do_layout() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* data =
        new wxStyledTextCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, consts::X0_DATA);
    sizer->Add(data, 1, wxEXPAND);
    auto* confirm = new wxButton(this, wxID_ANY, "Confirm and validate");
    confirm->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { validate_module(); });
    sizer->Add(confirm, 0, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

// Looks the control up by name on each call, so it works only after do_layout. The const_cast is
// there because the lookup is given a non-const window.
wxStyledTextCtrl& CustomPanel::editor() const {
    return shared_ui::require_window<wxStyledTextCtrl>(const_cast<CustomPanel*>(this),
                                                       consts::X0_DATA);
}

std::string CustomPanel::text() const { return from_wx(editor().GetText()); }

// ---------------------------------------------------------------- reading and writing

void CustomPanel::do_init(const InitArgs& args) {
    if (args.element) downstream_modules = downstream_of(*args.element);
    // Form 4 shows the whole element, or a fresh one, and returns before the generic fill of Base.
    if (form_4()) {
        editor().SetText(
            to_wx(args.element ? element_text(*args.element) : new_element_text(name)));
        return;
    }
    if (args.data) {
        // The generic fill takes the links and, like every page, the module's log level.
        InitArgs level{.data = TOMLTable{}, .downstream = args.downstream};
        if (const toml::Value* value = args.data->find(consts::LOG_LEVEL)) {
            level.data->set(consts::LOG_LEVEL, *value);
        }
        Base::do_init(level);
        unused_data.clear();  // the text holds every key
    }
    std::string shown = MODULE_TYPE;
    // An empty table is treated like no table at all: the page then gets the text of a new module.
    if (args.data && !args.data->empty()) {
        // The type must be the first line. In TOML a key that follows a table header belongs to
        // that table, so after the written data it could end up inside a nested table.
        shown.append(" = ").append(toml::quote_basic_string(module_type.value_or("")));
        shown.append("\n").append(toml::write(without_own_module_type(*args.data)));
    } else {
        // A new page names itself, so two new custom pages never share one name.
        shown.append(" = \"change_to_module_type\"\n").append(MODULE_NAME);
        shown.append(" = ").append(toml::quote_basic_string(name));
    }
    editor().SetText(to_wx(shown));
}

// Copies the table without its own module_type key and remembers that key's value and place for
// put_back_module_type. The text already starts with a module_type line, and TOML does not allow
// the same key twice.
TOMLTable CustomPanel::without_own_module_type(const TOMLTable& data) {
    // Forgets the key of an earlier table, so one without module_type leaves nothing to put back.
    held_module_type_.reset();
    TOMLTable shown;
    std::size_t position = 0;
    for (const auto& [key, value] : data) {
        if (key == MODULE_TYPE)
            held_module_type_ = HeldModuleType{value, position};
        else
            shown.append(key, value);
        // Counts the held key as well. For the keys a, module_type, b the remembered position is
        // 1.
        ++position;
    }
    return shown;
}

// Null when the table had no such key. The pointer refers to the held member, so it must not be
// kept past the next without_own_module_type call.
const toml::Value* CustomPanel::own_module_type() const {
    return held_module_type_ ? &held_module_type_->value : nullptr;
}

// Undoes without_own_module_type on a table about to be used elsewhere; without a held key the
// table stays as it is. If conf_name is still the page's module type, the held value returns
// unchanged, otherwise conf_name takes its place.
void CustomPanel::put_back_module_type(TOMLTable& table, const std::string& conf_name) const {
    if (!held_module_type_) return;
    const toml::Value value =
        conf_name == module_type.value_or("") ? held_module_type_->value : toml::Value(conf_name);
    TOMLTable rebuilt;
    // A new table does not know how the old one was written, so the inline mark is carried over.
    rebuilt.set_inline(table.is_inline());
    std::size_t position = 0;
    for (auto& [key, kept] : table) {
        // Inserts before the entry that now has the remembered position. With a and b in the table
        // and position 1, a is copied first, then module_type goes in ahead of b, which gives a,
        // module_type, b.
        if (position++ == held_module_type_->position) rebuilt.append(MODULE_TYPE, value);
        rebuilt.append(key, std::move(kept));
    }
    // Reached without the key when the table has become too short, for example two entries and
    // position 2. The key then goes to the end.
    if (!rebuilt.contains(MODULE_TYPE)) rebuilt.append(MODULE_TYPE, value);
    table = std::move(rebuilt);
}

// Writes the typed children as they stand, so the two key sets play no part here. A text that
// cannot be read throws, and nothing has been appended by then.
void CustomPanel::do_to_xml(Element module_element, const Keys&, const Keys&) {
    const std::string typed = text();
    xml::ElementTree tree;
    try {
        tree = xml::ElementTree::parse_text_verbatim(typed);
    } catch (const xml::ParseError&) {
        // A fault in a text that is XML is told as the parser tells it, with its place.
        if (!form_4() && reads_as_toml(typed)) {
            throw std::runtime_error(
                "Its text is a module table of a configuration set (form 5), which an XML "
                "configuration (form 4) cannot hold.");
        }
        throw;
    }
    // The kind, name and label of the written module come from the page, not from the text.
    module_element.append_child_nodes(tree.root(), consts::X0_NAME);
}

// The parsed text is the result, with no generic writing by Base. A module_name in it must pass
// name_fault, but a text without one is accepted.
TOMLTable CustomPanel::do_to_toml(const Keys&, const Keys&) {
    const std::string typed = text();
    TOMLTable table;
    try {
        table = toml::parse(typed);
    } catch (const toml::ParseError&) {
        // A fault in a text that is TOML is told as the parser tells it, with its place.
        if (form_4() && reads_as_xml(typed)) {
            throw std::runtime_error(
                "Its text is a module element of an XML configuration (form 4), which a "
                "configuration set (form 5) cannot hold.");
        }
        throw;
    }
    if (const toml::Value* module_name = table.find(MODULE_NAME)) {
        if (const auto fault = name_fault(module_name)) throw std::runtime_error(*fault);
    }
    return table;
}

// ---------------------------------------------------------------- names

std::optional<std::string> CustomPanel::name_fault(const toml::Value* value) const {
    if (value == nullptr) return "The module has no name: its name element holds no text.";
    if (!value->is_string()) {
        return "The module name must be a text, but is " +
               std::string(toml::type_name(value->type())) + ".";
    }
    const std::string& candidate = value->as_string();
    if (candidate.empty()) return std::string("The module name is empty.");
    if (auto* notebook = dynamic_cast<wxBookCtrlBase*>(GetParent())) {
        for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
            wxWindow* other = notebook->GetPage(i);
            // Compares window names, not tab labels, and skips this page, so validating again
            // under an unchanged name is no clash.
            if (other != this && from_wx(other->GetName()) == candidate) {
                return "Another module is already named " + candidate + ".";
            }
        }
    }
    return std::nullopt;
}

// Both names must change together, because the name_fault of other custom pages compares against
// the window name.
void CustomPanel::rename(const std::string& module_name) {
    name = module_name;
    SetName(to_wx(module_name));
}

// In a notebook the label belongs to the tab; without one the panel's own label is set.
void CustomPanel::relabel(const std::string& label) {
    if (auto* notebook = dynamic_cast<wxBookCtrlBase*>(GetParent()))
        shared_ui::tab_labels::set_label(*notebook, *this, to_wx(label));
    else
        SetLabel(to_wx(label));
}

// A missing main window is an error, which validate_xml catches and shows. A main window that is
// no graph host is passed over silently.
void CustomPanel::redraw_graph() {
    wxWindow* main_window = shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME);
    if (main_window == nullptr) throw std::runtime_error("The main window is not open.");
    if (auto* graph = dynamic_cast<graph_host::GraphHost*>(main_window)) graph->draw_modules();
}

// ---------------------------------------------------------------- validation

void CustomPanel::validate_module() {
    if (form_4()) {
        validate_xml();
    } else {
        validate_toml();
    }
}

// Reads the name from the text and takes over name, label and links. Parse errors and the faults
// thrown here end in the same handler, which shows one warning box and writes the log.
void CustomPanel::validate_xml() {
    const std::string typed = text();
    try {
        const xml::ElementTree tree = xml::ElementTree::parse_text_verbatim(typed);
        const Element root = tree.root();
        // Stays empty when there is no name element, which becomes the null that name_fault
        // reports as a missing name.
        std::optional<toml::Value> module_name;
        if (const auto found = root.findtext(consts::X0_NAME)) module_name = toml::Value(*found);
        if (const auto fault = name_fault(module_name ? &*module_name : nullptr)) {
            throw std::runtime_error(*fault);
        }
        const std::string new_name = module_name->as_string();
        relabel(new_name);
        rename(new_name);
        downstream_modules = downstream_of(root);
        // Comes after the new name and links are set, so the graph is not drawn from the old ones.
        redraw_graph();
        const auto type = root.get(consts::ATTR_TYPE);
        if (!type) throw std::runtime_error("The module element has no attribute type.");
        shared_ui::dialogs().message_box(
            "Module " + to_wx(new_name) + " (" + to_wx(*type) + ") is valid.",
            wxMessageBoxCaptionStr, wxOK | wxICON_INFORMATION, this);
    } catch (const std::exception& error) {
        shared_ui::dialogs().message_box("Could not parse the data:\n" + to_wx(error.what()),
                                         wxMessageBoxCaptionStr, wxOK | wxICON_WARNING, this);
        // The text did not parse, so passwords are found in it as text.
        page_log().warning("Failed to parse custom xml:\n" + xml::mask_password_texts(typed) +
                           "\n" + error.what());
    }
}

// Checks in the order syntax, type, name, and stops at the first fault with one message. The page
// is changed only after all checks have passed, so a refused text leaves its name and label as
// they were.
void CustomPanel::validate_toml() {
    auto refuse = [this](const std::string& message) {
        shared_ui::dialogs().message_box(to_wx(message), INVALID_MODULE, wxOK | wxICON_ERROR, this);
    };
    TOMLTable table;
    try {
        table = toml::parse(text());
    } catch (const toml::ParseError& error) {
        refuse("Text is not valid TOML: " + helpers::text_forms::as_sentence(error.what()));
        return;
    }
    const toml::Value* type = table.find(MODULE_TYPE);
    if (type == nullptr) return refuse("Value module_type is missing!");
    if (const auto fault = module_type_fault(*type)) return refuse(*fault);
    // The name is optional here. Without it the page keeps its present name, which the message
    // below then shows.
    if (const toml::Value* module_name = table.find(MODULE_NAME)) {
        if (const auto fault = name_fault(module_name)) return refuse(*fault);
        rename(module_name->as_string());
        relabel(module_name->as_string());
    }
    shared_ui::dialogs().message_box(
        "Module " + to_wx(name) + " (" + to_wx(type->as_string()) + ") is valid.",
        wxMessageBoxCaptionStr, wxOK | wxICON_INFORMATION, this);
}

}  // namespace modules::custom
