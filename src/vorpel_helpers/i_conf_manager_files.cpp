// Configuration-set files and folders: one TOML document per file, in the library's own layout.
#include <algorithm>
#include <sstream>
#include <system_error>

#include "helpers/atomic_file.h"
#include "vorpel_helpers/exceptions.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace vorpel_helpers::i_conf_manager {

namespace {

namespace fs = std::filesystem;
using exceptions::ConfError;
using toml::Table;
using toml::Value;

std::string read_text(const fs::path& path) {
    try {
        return helpers::atomic_file::read_file(path);
    } catch (const helpers::atomic_file::ReadError& e) {
        throw fs::filesystem_error("Cannot read file", path, e.code());
    }
}

bool is_bracketed_table(const Value& value) {
    return value.is_table() && !value.as_table().is_inline();
}

// A text inside a list: single quotes keep it literally; a text they cannot hold goes into an
// escaped basic string.
std::string list_text(const std::string& text) {
    const bool literal_safe = std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == '\'' || (c < 0x20 && c != '\t') || c == 0x7f;
    });
    return literal_safe ? "'" + text + "'" : toml::quote_basic_string(text);
}

std::string value_form(const Value& value);

std::string list_form(const toml::Array& list) {
    std::string out = "[";
    bool first = true;
    for (const Value& item : list) {
        if (!first) out += ", ";
        first = false;
        out += item.is_string() ? list_text(item.as_string()) : value_form(item);
    }
    return out + "]";
}

// Lists have a form of their own; every other value is written in its TOML notation.
std::string value_form(const Value& value) {
    if (value.is_array()) return list_form(value.as_array());
    return toml::write_value(value);
}

// The line of a key whose value is a mapping: one dotted line per entry; a mapping without
// entries keeps its key as an empty table instead of vanishing from the file.
void mapping_lines(std::string& text, const std::string& key, const Table& mapping) {
    if (mapping.empty()) {
        text += key + " = {}\n";
        return;
    }
    for (const auto& entry : mapping) {
        text += generate_line(key + "." + toml::write_key(entry.key), entry.value);
    }
}

std::string compose(const TOMLDocument& conf, const fs::path& path) {
    std::string text;
    for (const auto& entry : conf) {
        if (!is_bracketed_table(entry.value)) {
            log::get_logger().error("Key " + entry.key +
                                    " is not under a section and is not written to " +
                                    path.filename().string() + ".");
            continue;
        }
        text += "[" + toml::write_key(entry.key) + "]\n";
        for (const auto& item : entry.value.as_table()) {
            if (item.value.is_table()) {
                mapping_lines(text, toml::write_key(item.key), item.value.as_table());
            } else {
                text += generate_line(toml::write_key(item.key), item.value);
            }
        }
        text += "\n";
    }
    return text;
}

// True when the parser's fault lies in a quoted text of its line.
bool inside_quotes(const std::string& text, const toml::ParseError& error) {
    if (error.line() == 0 || error.column() == 0) return false;
    std::istringstream lines(text);
    std::string line;
    for (std::size_t i = 0; i < error.line() && std::getline(lines, line); ++i) {
    }
    // The parser points at the opening quote of a text it rejects, or somewhere after it.
    const std::string before = line.substr(0, std::min(line.size(), error.column()));
    return before.find_first_of("\"'") != std::string::npos;
}

std::string platform_line_ends(std::string text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

}  // namespace

TOMLDocument read_conf(const PathLike& path) {
    const std::string shown = path.string();
    if (!fs::exists(path)) throw ConfError(shown + " is missing!");
    TOMLDocument parsed;
    try {
        parsed = toml::parse(read_text(path));
    } catch (const toml::ParseError& e) {
        switch (e.kind()) {
            case toml::ParseError::Kind::UnexpectedCharacter:
                throw ConfError(shown + " contains a syntax error: " + e.what() + ".");
            case toml::ParseError::Kind::DuplicateKey:
                throw ConfError(
                    shown + " contains the same key multiple times. Remove one: " + e.what() + ".");
            default:
                throw;
        }
    }
    TOMLDocument out;
    for (const auto& entry : parsed) {
        if (!is_bracketed_table(entry.value)) {
            throw ConfError("Conf " + path.filename().string() +
                            " is invalid. All keys need to be under a section! Report this error "
                            "to application maintainer for more information.");
        }
        if (entry.key == SEC_DEFAULT || entry.key == SEC_GLOBAL) {
            out.append(entry.key, entry.value);
        } else {
            out.append(entry.key, Value(_get_module(parsed, entry.key)));
        }
    }
    return out;
}

ConfSet read_confs(const PathLike& path, bool modules, bool downstream, bool general) {
    ConfSet out;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return out;
    // A folder that cannot even be looked at may well hold configurations: never an empty set.
    if (!fs::status_known(status)) throw fs::filesystem_error("Cannot read folder", path, ec);
    if (!fs::is_directory(status)) return out;
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(path)) {
        if (item.path().extension() == ".toml" && !item.is_directory())
            files.push_back(item.path());
    }
    // Directory order differs between file systems; the result must not.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string stem = file.stem().string();
        const bool taken = stem == CONF_DOWNSTREAM ? downstream
                           : stem == CONF_GLOBAL   ? general
                                                   : modules;
        if (taken) out.emplace_back(stem, read_conf(file));
    }
    return out;
}

std::string generate_line(std::string_view option, const toml::Value& value) {
    return std::string(option) + " = " + value_form(value) + "\n";
}

void write_conf(TOMLDocument& conf, const PathLike& path, bool sort) {
    // The file holds the composed text itself; the layout keeps the document's order whatever
    // `sort` asks.
    (void)sort;
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    remove_redundant_keys(conf);
    const std::string text = compose(conf, path);
    try {
        toml::parse(text);
    } catch (const toml::ParseError& e) {
        if (inside_quotes(text, e)) {
            // The text is shown and logged: its passwords are masked.
            TOMLDocument shown;
            for (const auto& entry : conf) {
                if (is_bracketed_table(entry.value)) shown.append(entry.key, masked(entry.value));
            }
            throw ConfError("Could not convert\n:" + compose(shown, path) +
                            "\nto TOML format: " + e.what() + ".");
        }
        throw ConfError("Could not write " + path.filename().string() + ": " + e.what() + ".");
    }
    helpers::atomic_file::replace_file(path, platform_line_ends(text));
}

void write_confs(ConfSet& confs, const PathLike& path, bool sort) {
    fs::create_directories(path);
    for (auto& [name, conf] : confs) write_conf(conf, path / (name + ".toml"), sort);
}

}  // namespace vorpel_helpers::i_conf_manager
