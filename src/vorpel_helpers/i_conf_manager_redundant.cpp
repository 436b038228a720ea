// Removal of the module-table keys that repeat DEFAULT.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "helpers/text_forms.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace vorpel_helpers::i_conf_manager {

namespace {

bool is_password_key(std::string_view key) {
    return helpers::text_forms::ascii_lower(key).find("pass") != std::string::npos;
}

}  // namespace

// A whole table or list logged as one value may hold credentials further down.
toml::Value masked(const toml::Value& value) {
    if (value.is_table()) {
        toml::Table out(value.as_table().is_inline());
        for (const auto& [key, item] : value.as_table()) {
            out.append(key, is_password_key(key) ? toml::Value("***") : masked(item));
        }
        return out;
    }
    if (value.is_array()) {
        toml::Array out;
        for (const auto& item : value.as_array()) {
            out.push_back(masked(item));
        }
        return out;
    }
    return value;
}

std::string log_value_text(std::string_view key, const toml::Value& value) {
    if (is_password_key(key)) {
        return "***";
    }
    if (value.is_string()) {
        return value.as_string();
    }
    return toml::write_value(masked(value));
}

void remove_redundant_keys(TOMLDocument& conf) {
    auto& logger = log::get_logger();
    const toml::Value* defaults_value = conf.find(SEC_DEFAULT);
    if (defaults_value == nullptr) {
        logger.warning("Removing duplicated keys skipped because DEFAULT section is missing.");
        return;
    }
    if (!defaults_value->is_table()) {
        logger.error(std::string("Key ") + SEC_DEFAULT + " is not under a section!");
        return;
    }
    const toml::Table& defaults_table = defaults_value->as_table();

    // Collected first and removed after the scan, so every log line precedes the first change.
    std::vector<std::pair<std::string, std::string>> removals;
    for (const auto& [name, value] : conf) {
        if (name == SEC_DEFAULT || name == SEC_GLOBAL) {
            continue;
        }
        if (!value.is_table()) {
            logger.error("Key " + name + " is not under a section!");
            continue;
        }
        for (const auto& [key, module_value] : value.as_table()) {
            const toml::Value* default_value = defaults_table.find(key);
            if (default_value != nullptr && module_value == *default_value) {
                removals.emplace_back(name, key);
                logger.info("Removed " + name + ":" + key +
                            " since it has same value as default (" +
                            log_value_text(key, module_value) + ")");
            }
        }
    }
    // The list holds each table's keys together. Every table is rebuilt once without its
    // listed keys: erasing them one at a time walks the rest of the table each time, which a
    // table of many thousand keys turns into minutes.
    for (std::size_t i = 0; i < removals.size();) {
        const std::string& name = removals[i].first;
        std::unordered_set<std::string_view> listed;
        for (; i < removals.size() && removals[i].first == name; ++i) {
            listed.insert(removals[i].second);
        }
        toml::Table& table = conf.at(name).as_table();
        toml::Table kept(table.is_inline());
        for (auto& [key, value] : table) {
            if (!listed.contains(key)) {
                kept.append(key, std::move(value));
            }
        }
        table = std::move(kept);
    }
}

}  // namespace vorpel_helpers::i_conf_manager
