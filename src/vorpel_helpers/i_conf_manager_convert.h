#pragma once
// Internal to the form-4 conversion: what the frame hands to the rules for one module element.
#include <filesystem>
#include <string>
#include <string_view>

#include "vorpel_helpers/log.h"
#include "vorpel_helpers/toml/document.h"
#include "vorpel_helpers/xml.h"

namespace vorpel_helpers::i_conf_manager::convert_detail {

struct ModuleContext {
    std::string kind;
    xml::Element module;
    std::string name;
    toml::Table& sec_data;            // the module table being filled
    const toml::Table& sec_default;   // DEFAULT of the kind's document
    const toml::Table& default_keys;  // the kind's working defaults
    toml::Table& global_default;      // DEFAULT of the global document
    std::filesystem::path xml_path;
    std::filesystem::path out_dir;
    log::Logger& logger;
};

// Turns one child of a module element into a key of the module table (or drops it), with the
// log line of each decision. Throws std::runtime_error for values that cannot be read.
void convert_child(const ModuleContext& ctx, const xml::Element& child);

// A Windows path text in forward-slash form: separators collapsed (except the two of a network
// path), "." parts and a trailing separator dropped, ".." and the drive kept, "" -> ".".
std::string windows_forward_slash(std::string_view text);

// True for a plain file name: not empty, no separator or drive colon, not "." or "..".
bool is_bare_file_name(std::string_view name);

}  // namespace vorpel_helpers::i_conf_manager::convert_detail
