// Configuration-set documents: creation, filling from mappings, module merge and TOML text.
#include <uuid/uuid.h>

#include <cstdio>

#include "helpers/text_forms.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace vorpel_helpers::i_conf_manager {

// Builds configuration documents and converts them to and from TOML text. A new document gets a
// global section with the site and device id, then a default section copied from a mapping. The
// remaining top-level keys count as module sections, and reading a module lays its own keys over a
// copy of the defaults.
TOMLDocument init_toml(std::string_view site, const toml::Table& default_values,
                       std::string_view device_hash) {
    TOMLDocument doc;
    toml::Table& global = doc.append(SEC_GLOBAL, toml::Table()).as_table();
    global.append(GLOBAL_SITE_ID, site);
    global.append(GLOBAL_DEVICE_ID, get_id(device_hash));
    toml::Table& defaults_table = doc.append(SEC_DEFAULT, toml::Table()).as_table();
    _dict_to_toml(defaults_table, default_values);
    return doc;
}

void _dict_to_toml(toml::Table& doc, const toml::Table& data) {
    for (const auto& [key, value] : data) {
        if (value.is_table()) {
            // Nested tables are filled by recursion before they are attached, so sub is complete
            // when it is moved into doc.
            toml::Table sub;
            _dict_to_toml(sub, value.as_table());
            doc.append(key, std::move(sub));
        } else {
            doc.append(key, value);
        }
    }
}

std::string get_id(std::string_view device) {
    if (!device.empty()) {
        return std::string(device);
    }
    // With no device name given, the id is the time-based UUID's node field as 12 lowercase hex
    // digits. The %02x padding keeps the length fixed: byte 0x0a gives "0a".
    uuid_t uuid;
    uuid_generate_time(uuid);
    // The node field is the last six bytes of the UUID.
    std::string out;
    for (int i = 10; i < 16; ++i) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(uuid[i]));
        out += buf;
    }
    return out;
}

std::vector<std::string> get_sections(const TOMLDocument& conf) {
    std::vector<std::string> out;
    for (const auto& entry : conf) {
        if (entry.key != SEC_DEFAULT && entry.key != SEC_GLOBAL) {
            out.push_back(entry.key);
        }
    }
    return out;
}

TOMLTable _get_module(const TOMLDocument& conf, std::string_view module_name) {
    const toml::Value* defaults_value = conf.find(SEC_DEFAULT);
    if (defaults_value == nullptr) {
        log::get_logger().warning("Conf file containing " + std::string(module_name) +
                                  " has no defaults!");
        return conf.at(module_name).as_table();
    }
    const toml::Table& module = conf.at(module_name).as_table();
    // The merge works on a copy, so conf stays unchanged. Defaults {a=1, b=2} and a module {b=3}
    // give {a=1, b=3}.
    TOMLTable merged = defaults_value->as_table();
    for (const auto& [key, value] : module) {
        merged.set(key, value);
    }
    return merged;
}

std::string serialize_conf(const TOMLDocument& conf, bool sort) {
    // The model holds UTF-8 already; the text is its own byte form.
    return toml::write(conf, toml::WriteOptions{.sort_keys = sort});
}

TOMLDocument deserialize_conf(std::optional<std::string_view> conf) {
    if (!conf || conf->empty()) {
        return TOMLDocument();
    }
    // Text that is not valid UTF-8 is taken as Latin-1, where a single byte is one character: a
    // lone 0xE9 becomes the two bytes C3 A9 before parsing.
    if (helpers::text_forms::is_valid_utf8(*conf)) {
        return toml::parse(*conf);
    }
    return toml::parse(helpers::text_forms::latin1_to_utf8(*conf));
}

}  // namespace vorpel_helpers::i_conf_manager
