// Conversion of a form-4 XML configuration into a configuration set written as a folder.
#include "vorpel_helpers/i_conf_manager_convert.h"

#include <algorithm>
#include <array>

#include "vorpel_helpers/i_conf_manager.h"

namespace vorpel_helpers::i_conf_manager {

namespace {

namespace fs = std::filesystem;
using convert_detail::ModuleContext;
using toml::Array;
using toml::Table;
using toml::Value;

// The communication module has no page of its own, so its kind code lives here.
constexpr char KIND_COMM[] = "comm";

constexpr std::array<std::string_view, 4> DOWNSTREAM_EXCLUDED{"alarm", "receive", "can",
                                                              "hysteresis"};

// Takes the conversion logger's outputs off again however the conversion ends.
class HandlerGuard {
  public:
    explicit HandlerGuard(log::Logger& logger) : logger_(logger) {}
    ~HandlerGuard() { log::remove_handlers(logger_, false); }
    // A copy would take the handlers off when it is destroyed, while the conversion is still
    // logging.
    HandlerGuard(const HandlerGuard&) = delete;
    HandlerGuard& operator=(const HandlerGuard&) = delete;

  private:
    log::Logger& logger_;
};

// Gives null for an unknown name. The pointer leads into the vector, so it must be looked up again
// after an element is added to or erased from `confs`.
TOMLDocument* find_conf(ConfSet& confs, std::string_view name) {
    for (auto& [conf_name, doc] : confs) {
        if (conf_name == name) return &doc;
    }
    return nullptr;
}

const Table* find_entry(const std::vector<std::pair<std::string, Table>>& entries,
                        std::string_view name) {
    for (const auto& [entry_name, table] : entries) {
        if (entry_name == name) return &table;
    }
    return nullptr;
}

// The working defaults: the logging keys the service expects of a converted set, then each
// entry's built-in keys over them.
std::vector<std::pair<std::string, Table>> make_default_keys() {
    std::vector<std::pair<std::string, Table>> out;
    for (const auto& [name, entry] : defaults()) {
        Table table;
        table.append(LOG_LEVEL, Value(20));
        table.append(LOG_LEVEL_CON, Value(name == CONF_GLOBAL ? 20 : 40));
        table.append(LOG_ROTATING, Value(false));
        table.append(LOG_LEVEL_DUMP, Value(50));
        for (const auto& item : entry.as_table()) table.set(item.key, item.value);
        out.emplace_back(name, std::move(table));
    }
    return out;
}

// Matches any part of the name, case-sensitively: "receive_2" is excluded because it contains
// "receive".
bool excluded_downstream(std::string_view name) {
    return std::any_of(
        DOWNSTREAM_EXCLUDED.begin(), DOWNSTREAM_EXCLUDED.end(),
        [&](std::string_view part) { return name.find(part) != std::string_view::npos; });
}

// The state of one conversion run. The documents grow in `confs` while the XML is walked, and
// nothing reaches the disk until run() writes them at its end. The logger is only referenced and
// must outlive the object.
struct Conversion {
    Conversion(std::string_view site_name, std::string_view device, fs::path xml_path,
               fs::path target, log::Logger& log)
        : site(site_name),
          device_hash(device),
          path(std::move(xml_path)),
          out_dir(std::move(target)),
          logger(log) {}

    std::string site;
    std::string device_hash;
    fs::path path;
    fs::path out_dir;
    log::Logger& logger;
    // Keyed by entry name such as "aggr", while `confs` is keyed by conf name such as
    // "aggregation"; conf_name_of leads from a module kind to the latter.
    std::vector<std::pair<std::string, Table>> default_keys = make_default_keys();
    ConfSet confs;

    // The document must already exist, since the lookup is not tested for null. run() creates the
    // global and downstream documents before any element is handled for this reason.
    Table& default_of(std::string_view conf_name) {
        return find_conf(confs, conf_name)->at(SEC_DEFAULT).as_table();
    }

    // Stores one top-level element in the DEFAULT table of the global document under its tag name.
    // The update protocol and host of the XML are passed over, so the built-in values for them
    // stay.
    void global_setting(const xml::Element& element) {
        const std::string tag = element.tag();
        if (tag == GLOBAL_UPDATE_PROTOCOL || tag == GLOBAL_UPDATE_HOST) return;
        Table& global = default_of(CONF_GLOBAL);
        const auto text = element.text();
        const Value* current = global.find(tag);
        // An element without text is ignored when no value exists under its tag, but ends the
        // conversion when it would have to replace one.
        if (!text) {
            if (current == nullptr) return;
            throw std::runtime_error("Cannot store the empty setting " + tag + " in " +
                                     CONF_GLOBAL + ".");
        }
        if (current != nullptr && current->is_string() && current->as_string() == *text) return;
        // The value is stored as text, whatever type the default had.
        global.set(tag, Value(*text));
    }

    // Converts one module element into a table of its conf document. An unknown kind is logged and
    // skipped, whereas a missing type, name or label throws and so ends the whole conversion.
    void module(const xml::Element& element) {
        const auto kind = element.get("type");
        if (!kind) throw std::runtime_error("A module element has no type attribute.");
        const auto mapped = conf_name_of(*kind);
        if (!mapped) {
            logger.warning("Unrecognised module " + *kind + ". Skipping.");
            return;
        }
        static const Table no_defaults;
        const std::string conf_name = *mapped;
        const Table* kind_defaults = find_entry(default_keys, *kind);
        // The first module of a conf name creates the document with the defaults of its kind;
        // later modules with that conf name add their tables to the same document.
        if (kind_defaults != nullptr && find_conf(confs, conf_name) == nullptr) {
            confs.emplace_back(conf_name, init_toml(site, *kind_defaults, device_hash));
        }
        // Looked up only after the possible emplace_back, which can move the documents to new
        // memory.
        TOMLDocument& doc = *find_conf(confs, conf_name);

        const xml::Element name_element = element.find("name");
        if (!name_element) throw std::runtime_error("A module of kind " + *kind + " has no name.");
        const auto name = name_element.text();
        if (!name) throw std::runtime_error("A module of kind " + *kind + " has an empty name.");
        const auto label = name_element.get("label");
        if (!label) throw std::runtime_error("Module " + *name + " has no label.");

        // A reference into the document, so whatever is written through it, here or by way of the
        // context below, lands in the configuration set directly.
        Table& sec_data = doc.set(*name, Value(Table())).as_table();
        if (*label != *name) sec_data.set("label", Value(*label));

        // The context hands out tables that live inside `confs`. No document may be added to or
        // removed from the set while the children are being converted.
        const ModuleContext ctx{*kind,
                                element,
                                *name,
                                sec_data,
                                doc.at(SEC_DEFAULT).as_table(),
                                kind_defaults != nullptr ? *kind_defaults : no_defaults,
                                default_of(CONF_GLOBAL),
                                path,
                                out_dir,
                                logger};
        for (const xml::Element& child : element.children()) {
            // Downstream targets do not belong to the module's own table; they are collected in
            // the separate downstream document.
            if (child.tag() == "downstream_modules") {
                downstream(*name, child);
            } else {
                convert_detail::convert_child(ctx, child);
            }
        }
    }

    // Writes the list of targets under the module's name into DEFAULT of the downstream document.
    // For the targets "output_1" and "can_1" only "output_1" is kept; when all are excluded, an
    // empty list is still stored.
    void downstream(const std::string& name, const xml::Element& element) {
        Array targets;
        for (const xml::Element& child : element.children()) {
            const auto text = child.text();
            if (!text) {
                throw std::runtime_error("A downstream module of " + name + " has no name.");
            }
            if (!excluded_downstream(*text)) targets.push_back(Value(*text));
        }
        default_of(CONF_DOWNSTREAM).set(name, Value(std::move(targets)));
    }

    // Makes sure the set has a communication document, with one empty module table that takes all
    // its values from DEFAULT. It runs after the XML walk, so a document built from the XML takes
    // precedence.
    void add_communication() {
        if (find_conf(confs, MOD_COMM) != nullptr) return;
        TOMLDocument doc = init_toml(site, *find_entry(default_keys, KIND_COMM), device_hash);
        doc.append("comm_default", Value(Table()));
        confs.emplace_back(MOD_COMM, std::move(doc));
    }

    // Output clients live in the output document when there is one.
    void fold_output_clients() {
        TOMLDocument* output = find_conf(confs, MOD_OUT);
        if (output == nullptr) return;
        // Set even when there are no clients. As DEFAULT now says "xml_server", every client table
        // moved in below needs its own type to override it.
        output->at(SEC_DEFAULT).as_table().set(MOD_TYPE, Value("xml_server"));
        const auto clients = std::find_if(confs.begin(), confs.end(),
                                          [](const auto& item) { return item.first == MOD_OCLI; });
        if (clients == confs.end()) return;
        // The document is moved out before its entry is erased, because erasing destroys what the
        // entry holds.
        TOMLDocument client_doc = std::move(clients->second);
        confs.erase(clients);
        // Erasing shifts the later entries forward, so the earlier pointer may no longer lead to
        // the output document.
        output = find_conf(confs, MOD_OUT);
        // get_sections leaves out DEFAULT and GLOBAL, so only the module tables of the clients
        // move over; from then on they are merged over the output document's DEFAULT.
        for (const std::string& name : get_sections(client_doc)) {
            Value table = client_doc.at(name);
            table.as_table().set(MOD_TYPE, Value("xml_client"));
            output->append(name, std::move(table));
        }
    }

    // Parses the file, fills the set in memory, completes it and writes it last. An exception from
    // any earlier step therefore leaves the output folder untouched.
    void run() {
        xml::ElementTree tree;
        try {
            tree = xml::ElementTree::parse_file(path);
        } catch (const xml::IOError&) {
            // A file that is there but cannot be read keeps its own reason.
            std::error_code ec;
            // The not-found message is used only when the file is certainly absent. If it exists,
            // or its state cannot be determined (`ec` is set), the original error goes on.
            if (fs::exists(path, ec) || ec) throw;
            throw xml::IOError("ZeLVO-I v4 version configuration file not found at " +
                               path.string() + "!");
        } catch (const xml::BoundError& e) {
            // Still a refusal by a bound, for whoever tells the user.
            throw xml::BoundError("Failed to parse " + path.string() + ": " + e.what());
        } catch (const xml::ParseError& e) {
            throw std::runtime_error("Failed to parse " + path.string() + ": " + e.what() + ".");
        }
        // Both documents come before the walk, since global settings and downstream lists are
        // stored in them through default_of whatever the order of the XML elements.
        confs.emplace_back(CONF_GLOBAL,
                           init_toml(site, *find_entry(default_keys, CONF_GLOBAL), device_hash));
        confs.emplace_back(CONF_DOWNSTREAM, init_toml(site, {}, device_hash));

        for (const xml::Element& child : tree.root().xpath("./*")) {
            const std::string tag = child.tag();
            if (tag == "zelvo_e_path") {
                logger.error(
                    "Non-default zelvo_e_path not supported for conversion and is ignored. When "
                    "using a non-standard path, you will have to pass it as an argument to zelvo_i "
                    "or default site name will be used.");
            } else if (tag != "modules") {
                // Any other top-level tag counts as a global setting, including tags that have no
                // built-in default.
                global_setting(child);
            } else {
                for (const xml::Element& element : child.xpath("module")) module(element);
            }
        }
        add_communication();
        // Has to come after the walk, because the output and client modules may appear in any
        // order in the XML.
        fold_output_clients();
        // Writing also removes module keys that equal DEFAULT, so the files can hold fewer keys
        // than the tables built above.
        write_confs(confs, out_dir, true);
    }
};

}  // namespace

void convert_conf(std::string_view site, const PathLike& path, const PathLike& out_dir,
                  std::string_view device_hash) {
    log::InitOptions options;
    options.level = log::INFO;
    options.no_date = true;
    log::Logger& logger = log::init_logger("convert", options);
    // Declared before the conversion so that it is destroyed after it: the handlers stay in place
    // until the conversion object is gone.
    const HandlerGuard guard(logger);
    Conversion conversion(site, device_hash, path, out_dir, logger);
    conversion.run();
}

}  // namespace vorpel_helpers::i_conf_manager
