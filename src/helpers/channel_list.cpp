/*
 * Takes the server's reply as a whole or not at all: the first entry that is not a text, or that
 * fails the name check, discards the names gathered before it.
 */
#include "helpers/channel_list.h"

#include <nlohmann/json.hpp>

#include "helpers/text_forms.h"

namespace helpers::channel_list {

namespace {

bool acceptable_name(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_BYTES) return false;
    if (!text_forms::is_valid_utf8(name)) return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Compared unsigned, since a signed char would put UTF-8 bytes from 0x80 up below 0x20.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> fallback() { return {"stable", "si", "testing"}; }

std::optional<std::vector<std::string>> parse(std::string_view body) {
    // Without exceptions, malformed input comes back as a discarded value.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.size() > MAX_CHANNELS) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& item : json) {
        if (!item.is_string()) return std::nullopt;
        std::string name = item.get<std::string>();
        if (!acceptable_name(name)) return std::nullopt;
        names.push_back(std::move(name));
    }
    // An empty array gives an empty list, not nothing.
    return names;
}

}  // namespace helpers::channel_list
