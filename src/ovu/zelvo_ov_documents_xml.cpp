// The XML configuration (configuration form 4): written from and read into the Global box and
// the module pages.
#include <wx/notebook.h>
#include <wx/textentry.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "helpers/consts.h"
#include "modules/base.h"
#include "ovu/config_documents.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_documents.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;
using modules::base::Base;
using shared_ui::from_wx;
using shared_ui::to_wx;
using vorpel_helpers::aliases::Element;
using vorpel_helpers::aliases::ElementTree;

namespace {

// Converts between the open configuration and an XML tree in both directions. Writing puts the
// Global fields directly under the root, then one element per module page inside a modules
// element. Reading fills the Global box first, builds a page from each module element, and only
// then draws the graph and refreshes the page controls. Both directions collect errors per module,
// so one bad module does not stop the others from being tried.
constexpr char ROOT_TAG[] = "conf";

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

// One field of the Global box from a child of the root; a missing child or field keeps it.
void set_global_field(ZelvoOv& ovu, const Element& root, const char* tag, const char* name,
                      const std::string& failed) {
    auto* field = documents::find_global_entry(ovu, name);
    const Element child = root.find(tag);
    if (field == nullptr || !child) {
        logger().debug(failed);
        return;
    }
    // An element that is present but has no text clears the field, unlike a missing element.
    field->SetValue(to_wx(child.text().value_or("")));
}

// A missing host or path keeps the field's value, but a missing channel element resets the channel
// to stable.
void set_global_box(ZelvoOv& ovu, const Element& root) {
    set_global_field(ovu, root, consts::X_UPDATE_HOST, consts::MAIN_UPDATE,
                     "Failed to set Update host");
    set_global_field(ovu, root, consts::X_SITES_PATH, consts::MAIN_SITES,
                     "Failed to set Sites location");
    const Element child = root.find(consts::X_UPDATE_CHANNELS);
    if (child) {
        // An empty channel element passes an empty string on; the stable fallback covers only a
        // missing element.
        documents::set_update_channel(ovu, child.text().value_or(""));
        return;
    }
    logger().debug("Failed to set Update channels. Fallback to stable");
    documents::set_update_channel(ovu, "stable");
}

// One module element into one page.
void make_module_page(ZelvoOv& ovu, const Element& module) {
    // The name is checked before the type so that the error can quote the type, which may itself
    // be missing at that point.
    const Element name = module.find(consts::X0_NAME);
    const auto kind = module.get(consts::ATTR_TYPE);
    if (!name) {
        const std::string line = "Module of type " + kind.value_or("") + " has no name! Skipping.";
        throw std::runtime_error(line);
    }
    if (!kind) throw std::runtime_error("The module element has no type.");
    const std::string module_name = name.text().value_or("");
    if (module_name.empty()) throw std::runtime_error("The module's name is empty.");
    // The label is passed on unchecked, so a module without one is not rejected here.
    ovu.add_module(*kind, module_name, module, name.get(consts::ATTR_LABEL));
}

}  // namespace

ElementTree ZelvoOv::create_xml() {
    FormHold form(*this);
    ElementTree tree(ROOT_TAG);
    Element conf = tree.root();
    for (const char* name : documents::XML_GLOBAL_FIELDS) {
        const auto value = from_wx(documents::global_entry(*this, name).GetValue());
        conf.append_copy(make_element(name, value).root());
    }
    // The modules are collected in a tree of their own and copied under the root only after the
    // failure check.
    ElementTree modules_tree(consts::X_MODULES);
    Element modules = modules_tree.root();
    wxNotebook& book = module_pages::notebook(*this);
    documents::WriteFailures failures;
    for (Base* page : module_pages::pages(*this)) {
        // Declared outside the try so the handler can reach it; it is still empty if the append
        // itself threw.
        Element module;
        try {
            module = modules.append(consts::X_MODULE);
            module.set(consts::ATTR_TYPE, documents::kind_of_page(*this, *page));
            Element name = module.append(consts::X0_NAME, module_pages::name_of(*page));
            name.set(consts::ATTR_LABEL, documents::tab_label(book, *page));
            page->to_xml(module);
        } catch (const std::exception& error) {
            // Drops the half-written element; the loop then goes on, so later pages can report
            // their failures too.
            if (module) modules.remove(module);
            failures.add(module_pages::name_of(*page), error);
        }
    }
    failures.check();
    conf.append_copy(modules);
    return tree;
}

// Sorts each entry into three cases: a DEFAULT key without an XML field is listed bare, a GLOBAL
// key that a new set lacks is listed as section, dot and key, and anything else is listed whole by
// its entry name.
std::vector<std::string> documents::global_keys_left_out_of_xml(const ZelvoOv& ovu) {
    std::vector<std::string> lost;
    if (!ovu.conf_global) return lost;
    const auto written = [](const std::string& key) {
        return std::any_of(std::begin(XML_GLOBAL_FIELDS), std::end(XML_GLOBAL_FIELDS),
                           [&key](const char* field) { return key == field; });
    };
    // A new set's GLOBAL: the keys that come from the running client, not from the document.
    const icm::TOMLDocument made = icm::init_toml("site", {}, "device");
    // This reference points into the document made above, which must outlive the loop.
    const toml::Table& made_global = made.at(icm::SEC_GLOBAL).as_table();
    for (const auto& [entry, value] : *ovu.conf_global) {
        if (entry == icm::SEC_DEFAULT && value.is_table()) {
            for (const auto& [key, setting] : value.as_table())
                if (!written(key)) lost.push_back(key);
        } else if (entry == icm::SEC_GLOBAL && value.is_table()) {
            for (const auto& [key, setting] : value.as_table())
                if (!made_global.contains(key)) lost.push_back(entry + "." + key);
        } else {
            lost.push_back(entry);
        }
    }
    return lost;
}

// Without a document no fields or pages are read; the notebook is still shown and an empty failure
// list reported.
void ZelvoOv::parse_xml(const std::optional<Element>& xml) {
    wxNotebook& book = module_pages::notebook(*this);
    std::vector<std::pair<std::string, std::string>> failures;
    if (xml) {
        // Whatever the root is called, its children are read.
        const Element modules = xml->find(consts::X_MODULES);
        // Checked before the Global box is touched, so a document without modules throws with the
        // fields unchanged.
        if (!modules) throw std::runtime_error("The configuration has no modules element.");
        const auto elements = modules.findall(consts::X_MODULE);
        set_global_box(*this, *xml);
        {
            documents::PageBuild build(*this, elements.size());
            for (const Element& module : elements) {
                const Element name = module.find(consts::X0_NAME);
                // Label for failure messages only; an empty name element yields an empty label,
                // not "(no name)".
                const std::string shown = name ? name.text().value_or("") : "(no name)";
                build.make(shown, [&] { make_module_page(*this, module); });
            }
            // Moved out because the build object ends with this block, before the drawing starts.
            failures = std::move(build.failures);
        }
        // Must wait until all pages exist: drawing removes downstream names that have no page, so
        // an earlier call would strip links to modules still to be built.
        draw_modules();
        change_modules_page();  // the pages were made without their page events
    }
    set_boss_receive(book);
    book.Show();
    // Page indexes start at 0, so this selects the second page of the main notebook.
    shared_ui::require_window<wxNotebook>(this, consts::NOTEBOOK_MAIN).SetSelection(1);
    documents::report_load_failures(*this, failures);
}

}  // namespace ovu
