// The configuration set (configuration form 5): built from and read into the Global box and the
// module pages.
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textentry.h>
#include <wx/weakref.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "config.h"
#include "helpers/consts.h"
#include "modules/base.h"
#include "modules/custom.h"
#include "ovu/config_documents.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_documents.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;
using icm::ConfSet;
using icm::TOMLDocument;
using modules::base::Base;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char MODULE_TYPE[] = "module_type";
constexpr char MODULE_NAME[] = "module_name";
constexpr char CONF_COMMUNICATION[] = "communication";
constexpr char CONF_PICTURE[] = "picture";
constexpr char DEFAULT_CAM_NAMES[] = "default_cam_names";
constexpr char CUSTOM_KIND_OF_UNKNOWN[] = "custom";
constexpr const char* LOG_KEYS[] = {icm::LOG_LEVEL, icm::LOG_LEVEL_CON, icm::LOG_LEVEL_DUMP};

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

toml::Table& table_of(toml::Table& doc, const char* key) { return doc.at(key).as_table(); }

// The built-in global values, under which the library's own global entry wins.
toml::Table new_global_defaults() {
    toml::Table values{{icm::LOG_LEVEL, 20}, {icm::LOG_LEVEL_CON, 20}, {icm::LOG_ROTATING, true}};
    for (const auto& [key, value] : icm::defaults().at("global").as_table()) values.set(key, value);
    return values;
}

// A kept global document without DEFAULT gets an empty one after GLOBAL, so every build can
// write the Global box into it.
void ensure_default(TOMLDocument& global) {
    if (global.contains(icm::SEC_DEFAULT)) return;
    TOMLDocument rebuilt;
    bool placed = false;
    for (auto& [key, value] : global) {
        rebuilt.append(key, std::move(value));
        if (key == icm::SEC_GLOBAL) {
            rebuilt.append(icm::SEC_DEFAULT, toml::Table());
            placed = true;
        }
    }
    if (!placed) {
        TOMLDocument front;
        front.append(icm::SEC_DEFAULT, toml::Table());
        for (auto& [key, value] : rebuilt) front.append(key, std::move(value));
        rebuilt = std::move(front);
    }
    global = std::move(rebuilt);
}

TOMLDocument* find_doc(ConfSet& set, const std::string& conf_name) {
    for (auto& [name, doc] : set)
        if (name == conf_name) return &doc;
    return nullptr;
}

// Everything one build reads once.
struct BuildInputs {
    bool reset_levels;
    std::string site;
    std::string device;
};

// The names custom pages take from their texts in one build, applied once its set is kept.
using Renames = std::vector<std::pair<wxWeakRef<modules::custom::CustomPanel>, std::string>>;

// The DEFAULT values of a new module document: the shared defaults under the DEFAULT table
// recorded for that document when a set was read.
toml::Table module_defaults(const ZelvoOv& ovu, const std::string& conf_name) {
    toml::Table values = icm::defaults().at("shared").as_table();
    for (const auto& [recorded_conf, table] : ovu.defaults)
        if (recorded_conf == conf_name)
            for (const auto& [key, value] : table) values.set(key, value);
    return values;
}

// The form has no document for the page's kind (a QTU page in form 5): the page is left out
// with its own box and the rest is written.
class NoDocument : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The document of the set for a page of a built-in kind; nothing when the set has none for its
// kind. Throws for a page class of no kind.
std::optional<std::string> document_of_kind(ZelvoOv& ovu, const Base& page) {
    const auto kind = ovu.registry.kind_of_class(page.class_name());
    if (!kind)
        throw std::runtime_error("The page class " + page.class_name() + " has no module kind.");
    return ovu.registry.conf_name_of_kind(*kind);
}

// The conf name of a custom page's table, taken out of it.
std::string custom_conf_name(toml::Table& table) {
    const toml::Value* type = table.find(MODULE_TYPE);
    if (type == nullptr)
        throw std::runtime_error(
            "Its text has no \"module_type\", which names its configuration file.");
    if (!type->is_string() || !helpers::conf_archive::is_conf_name(type->as_string()))
        throw std::runtime_error("Its \"module_type\" " + toml::write_value(*type) +
                                 " names no configuration file. " +
                                 helpers::conf_archive::CONF_NAME_RULE);
    std::string conf_name = type->as_string();
    table.erase(MODULE_TYPE);
    return conf_name;
}

// The module name a custom page's text gives its module, taken out of its table; nothing when
// the text names none. The page itself checked it against the names the pages bear now; a
// name an earlier page of this build takes is refused here.
std::optional<std::string> custom_module_name(toml::Table& table, const Renames& renames) {
    const toml::Value* value = table.find(MODULE_NAME);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    std::string module_name = value->as_string();
    for (const auto& [page, taken] : renames)
        if (taken == module_name)
            throw std::runtime_error("Another module is already named " + module_name + ".");
    table.erase(MODULE_NAME);
    return module_name;
}

// Adds one page's table to the set. A custom page whose text names its module is written
// under that name and noted in `renames`; the page keeps its name until the set is kept.
void add_page(ZelvoOv& ovu, ConfSet& set, Base& page, const BuildInputs& in, Renames& renames) {
    wxNotebook& book = module_pages::notebook(ovu);
    toml::Table table = page.to_toml();
    std::string conf_name;
    std::string name = module_pages::name_of(page);
    std::optional<std::string> renamed;
    if (page.class_name() == module_registry::CUSTOM_PANEL) {
        auto* custom = dynamic_cast<modules::custom::CustomPanel*>(&page);
        if (custom != nullptr) renamed = custom_module_name(table, renames);
        conf_name = custom_conf_name(table);
        if (custom != nullptr) custom->put_back_module_type(table, conf_name);
        if (renamed) name = *renamed;
    } else {
        // The kind of the page class: a set has one output document for servers and clients,
        // so an output page whose "Server:" box is unticked is an out module here, not ocli.
        const auto found = document_of_kind(ovu, page);
        if (!found)
            throw NoDocument("Module kind " + *ovu.registry.kind_of_class(page.class_name()) +
                             " has no configuration file.");
        conf_name = *found;
    }
    const std::string label = documents::tab_label(book, page);
    if (name != label) table.set(consts::ATTR_LABEL, label);
    if (in.reset_levels) {
        for (const char* key : LOG_KEYS) table.erase(key);
    } else {
        table.set(icm::LOG_LEVEL, static_cast<std::int64_t>(page.i_log_level));
    }
    TOMLDocument* doc = find_doc(set, conf_name);
    if (doc == nullptr) {
        set.emplace_back(conf_name,
                         icm::init_toml(in.site, module_defaults(ovu, conf_name), in.device));
        doc = &set.back().second;
    }
    if (doc->contains(name))
        throw std::runtime_error(conf_name + ".toml already holds an entry named " + name + ".");
    table.set_inline(false);
    doc->append(name, std::move(table));
    if (!page.downstream_modules.empty()) {
        toml::Array links;
        for (const auto& link : page.downstream_modules) links.push_back(link);
        toml::Table& downstream = table_of(*find_doc(set, icm::CONF_DOWNSTREAM), icm::SEC_DEFAULT);
        if (downstream.contains(name))
            throw std::runtime_error("downstream.toml already holds links of a module named " +
                                     name + ".");
        downstream.append(name, links);
    }
    if (renamed && *renamed != module_pages::name_of(page))
        renames.emplace_back(dynamic_cast<modules::custom::CustomPanel*>(&page), *renamed);
}

// ------------------------------------------------------------------ reading

void set_global_box(ZelvoOv& ovu, const TOMLDocument& global) {
    const toml::Value* section = global.find(icm::SEC_DEFAULT);
    const toml::Table* defaults =
        section != nullptr && section->is_table() ? &section->as_table() : nullptr;
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        const toml::Value* value = defaults ? defaults->find(key) : nullptr;
        if (value == nullptr) return std::nullopt;
        return value->is_string() ? value->as_string() : toml::write_value(*value);
    };
    const std::pair<const char*, const char*> fields[] = {
        {consts::MAIN_UPDATE, "Failed to set Update host"},
        {consts::MAIN_SITES, "Failed to set Sites location"}};
    for (const auto& [key, failed] : fields) {
        auto* field = documents::find_global_entry(ovu, key);
        const auto value = text_of(key);
        if (field == nullptr || !value)
            logger().debug(failed);
        else
            field->SetValue(to_wx(*value));
    }
    documents::set_update_channel(ovu, text_of(icm::GLOBAL_UPDATE_CHANNEL).value_or("stable"));
}

// Module name -> downstream names, from the downstream document's DEFAULT.
std::map<std::string, std::vector<std::string>> downstream_lists(const ConfSet& set) {
    std::map<std::string, std::vector<std::string>> lists;
    for (const auto& [name, doc] : set) {
        if (name != icm::CONF_DOWNSTREAM) continue;
        const toml::Value* section = doc.find(icm::SEC_DEFAULT);
        if (section == nullptr || !section->is_table()) {
            logger().warning("The downstream document has no DEFAULT table; no links are read.");
            return lists;
        }
        for (const auto& [module, links] : section->as_table()) {
            std::vector<std::string> names;
            if (links.is_array())
                for (const auto& link : links.as_array())
                    if (link.is_string()) names.push_back(link.as_string());
            lists[module] = std::move(names);
        }
    }
    return lists;
}

void read_desired_cameras(ZelvoOv& ovu, const ConfSet& set) {
    const TOMLDocument* picture = nullptr;
    for (const auto& [name, doc] : set)
        if (name == CONF_PICTURE) picture = &doc;
    if (picture == nullptr) {
        logger().info("No picture.toml found!");
        return;
    }
    for (const auto& module : icm::get_sections(*picture)) {
        if (!picture->at(module).is_table()) continue;
        const toml::Table data = icm::_get_module(*picture, module);
        std::vector<std::string> cameras;
        if (const toml::Value* names = data.find(DEFAULT_CAM_NAMES); names && names->is_array())
            for (const auto& camera : names->as_array())
                if (camera.is_string()) cameras.push_back(camera.as_string());
        ovu.desired_cameras = std::move(cameras);  // the last picture module decides
    }
}

// Whether the entry of `module` in the document `conf_name` sets `key` itself, rather than
// the document's DEFAULT, which reaches every module of the document as it is read.
bool sets_own_key(const ConfSet& set, const std::string& conf_name, const std::string& module,
                  const char* key) {
    for (const auto& [name, doc] : set) {
        if (name != conf_name) continue;
        const toml::Value* entry = doc.find(module);
        return entry != nullptr && entry->is_table() && entry->as_table().contains(key);
    }
    return false;
}

// "t (custom.toml): module_type = "other", the module's own" (or ", from the file's
// defaults") for each custom page whose module, as read from `set`, holds a module_type that
// is not the file it was read from.
std::vector<std::string> kept_module_types(ZelvoOv& ovu, const ConfSet& set) {
    std::vector<std::string> kept;
    for (Base* page : module_pages::pages(ovu)) {
        const auto* custom = dynamic_cast<const modules::custom::CustomPanel*>(page);
        const toml::Value* held = custom != nullptr ? custom->own_module_type() : nullptr;
        if (held == nullptr) continue;
        const std::string conf_name = page->module_type.value_or("");
        if (held->is_string() && held->as_string() == conf_name) continue;
        const std::string name = module_pages::name_of(*page);
        const bool own = sets_own_key(set, conf_name, name, MODULE_TYPE);
        kept.push_back(name + " (" + conf_name + ".toml): " + MODULE_TYPE + " = " +
                       toml::write_value(*held) +
                       (own ? ", the module's own" : ", from the file's defaults"));
    }
    return kept;
}

void record_defaults(ZelvoOv& ovu, const std::string& conf_name, const std::string& kind,
                     const TOMLDocument& doc) {
    toml::Table recorded;
    if (const toml::Value* section = doc.find(icm::SEC_DEFAULT); section && section->is_table())
        recorded = section->as_table();
    else if (const toml::Value* builtin = icm::defaults().find(kind))
        recorded = builtin->as_table();
    for (auto& [held_conf, table] : ovu.defaults) {
        if (held_conf == conf_name) {
            table = std::move(recorded);
            return;
        }
    }
    ovu.defaults.emplace_back(conf_name, std::move(recorded));
}

}  // namespace

bool documents::left_out_of_set(ZelvoOv& ovu, const Base& page) {
    if (page.class_name() == module_registry::CUSTOM_PANEL) return false;  // its text decides
    try {
        return !document_of_kind(ovu, page);
    } catch (const std::exception&) {
        return false;  // such a page fails the whole build instead
    }
}

helpers::left_out::Global documents::global_fields_left_out_of_set(ZelvoOv& ovu) {
    helpers::left_out::Global lost{"Global box", {}};
    // create_toml writes no update host: the form has no key for it.
    if (!documents::global_entry(ovu, consts::MAIN_UPDATE).GetValue().empty())
        lost.keys.push_back("Update host");
    return lost;
}

Built<ConfSet> ZelvoOv::create_toml() {
    FormHold form(*this);
    const BuildInputs in{
        shared_ui::require_window<wxCheckBox>(this, consts::MAIN_LOG_LEVELS).GetValue(),
        config::site_name(), config::device_id()};
    const std::string sites =
        from_wx(documents::global_entry(*this, consts::MAIN_SITES).GetValue());
    const std::string channel =
        from_wx(documents::global_entry(*this, consts::MAIN_CHANNEL).GetValue());

    // The global document this build keeps, on a copy of the kept one: made when none is kept,
    // then the Global box written into it.
    TOMLDocument global = conf_global && !conf_global->empty()
                              ? *conf_global
                              : icm::init_toml(in.site, new_global_defaults(), in.device);
    ensure_default(global);
    toml::Table& global_default = table_of(global, icm::SEC_DEFAULT);
    if (in.reset_levels) {
        global_default.set(icm::LOG_LEVEL, 20);
        global_default.set(icm::LOG_LEVEL_CON, 20);
    }
    global_default.set(consts::X_SITES_PATH, sites);
    global_default.set(icm::GLOBAL_UPDATE_CHANNEL, channel);

    // The set holds a copy: what a custom page of module type "global" adds stays in this set.
    ConfSet set;
    set.emplace_back(icm::CONF_GLOBAL, global);
    set.emplace_back(icm::CONF_DOWNSTREAM, icm::init_toml(in.site, {}, in.device));
    documents::WriteFailures failures;
    std::vector<std::pair<std::string, NoDocument>> no_document;
    Renames renames;
    modules::base::HeldLeftOut held;
    for (Base* page : module_pages::pages(*this)) {
        try {
            add_page(*this, set, *page, in, renames);
        } catch (const NoDocument& error) {
            no_document.emplace_back(module_pages::name_of(*page), error);
        } catch (const std::exception& error) {
            failures.add(module_pages::name_of(*page), error);
        }
    }
    failures.check();
    // Only a set that is built whole shows the pages it could not hold.
    for (const auto& [name, error] : no_document) documents::show_write_failure(*this, name);
    for (auto& [name, doc] : set) icm::remove_redundant_keys(doc);
    return {std::move(set), [this, global = std::move(global), renames = std::move(renames),
                             no_document = std::move(no_document), left_out = held.take()] {
                conf_global = global;
                for (const auto& [page, module_name] : renames)
                    if (page) page->rename(module_name);
                modules::base::HeldLeftOut::write(left_out);
                for (const auto& [name, error] : no_document)
                    documents::log_write_failure(name, error);
            }};
}

void ZelvoOv::parse_toml(const std::string& path) {
    apply_conf_set(helpers::conf_archive::read_archive(path));
}

bool ZelvoOv::parse_toml(const vorpel_helpers::aliases::Element& confs) {
    std::vector<std::pair<std::string, std::optional<std::string>>> children;
    for (const auto& child : confs.children()) children.emplace_back(child.tag(), child.text());
    return apply_conf_set(helpers::conf_archive::read_children(children));
}

bool ZelvoOv::apply_conf_set(helpers::conf_archive::ReadResult read) {
    for (const auto& skipped : read.skipped)
        logger().error("Unrecognized file in conf archive: " + skipped + ". Skipping.");
    for (const auto& [entry, reason] : read.refused)
        logger().error("Document " + entry + " not loaded: " + reason);
    ConfSet& set = read.documents;
    TOMLDocument* global = find_doc(set, icm::CONF_GLOBAL);
    if (global == nullptr) {
        logger().error("File global.toml is missing.");
        shared_ui::dialogs().message_box(
            "File global.toml is missing. Configuration could not be loaded.", "Missing file",
            wxOK | wxICON_WARNING, this);
        return false;
    }
    conf_global = *global;
    set_global_box(*this, *conf_global);
    const auto lists = downstream_lists(set);
    read_desired_cameras(*this, set);

    std::size_t modules = 0;
    for (const auto& [name, doc] : set) modules += icm::get_sections(doc).size();
    std::vector<std::pair<std::string, std::string>> failures;
    {
        documents::PageBuild build(*this, modules);
        for (const auto& [conf_name, doc] : set) {
            if (conf_name == icm::CONF_DOWNSTREAM || conf_name == icm::CONF_GLOBAL ||
                conf_name == CONF_COMMUNICATION)
                continue;
            const std::string kind =
                registry.kind_of_conf_name(conf_name).value_or(CUSTOM_KIND_OF_UNKNOWN);
            record_defaults(*this, conf_name, kind, doc);
            for (const auto& module : icm::get_sections(doc)) {
                build.make(module, [&, &conf = conf_name, &document = doc] {
                    if (!document.at(module).is_table())
                        throw std::runtime_error("Its entry in " + conf + ".toml is not a table.");
                    const auto found = lists.find(module);
                    add_module_json(
                        kind, module,
                        found != lists.end() ? found->second : std::vector<std::string>{},
                        icm::_get_module(document, module), conf);
                });
            }
        }
        failures = std::move(build.failures);
    }
    failures.insert(failures.begin(), read.refused.begin(), read.refused.end());
    shared_ui::require_window<wxNotebook>(this, consts::NOTEBOOK_MAIN).SetSelection(1);
    draw_modules();
    change_modules_page();
    documents::report_load_failures(*this, failures);
    documents::report_kept_module_types(*this, kept_module_types(*this, set));
    return true;
}

}  // namespace ovu
