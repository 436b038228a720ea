/*
 * Reads camera type rules, chooses the rule list for a type and builds a camera's page address.
 * The text from choose_rules is cut by split_rule_list, its items go one by one through
 * parse_rule, and a def argument can then be taken apart by split_default. The settings are only
 * read here: add_entry merely asks the caller to extend them.
 */
#include "helpers/camera_rules.h"

#include <limits>

#include "helpers/consts.h"
#include "helpers/validators.h"

namespace helpers::camera_rules {

namespace {

constexpr char CAMERAS[] = "Cameras";
constexpr char DEFAULT[] = "default";
constexpr std::int64_t BASE_PORT = 8800;

// Empty pieces are kept: "a,,b" gives "a", "" and "b". An empty text gives one empty piece, so the
// result always has a first element.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

std::optional<Action> action_of(std::string_view word) {
    if (word == "hide") return Action::hide;
    if (word == "dis") return Action::dis;
    if (word == "def") return Action::def;
    return std::nullopt;
}

// The pointer leads into the static table of groups(), so it stays valid after the return; null
// means an unknown word.
const std::string* window_of(std::string_view group) {
    for (const auto& [word, window] : groups())
        if (word == group) return &window;
    return nullptr;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& groups() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"conn", consts::NAME_CAM_CONN},
        {"cred", consts::NAME_CAM_CRED},
        {"pic", consts::NAME_CAM_PIC},
        {"open", consts::NAME_CAM_OPEN},
        {"lanes", consts::X0_LANES},
        {"type", consts::X0_PIC_TYPE},
        {"storya", consts::X0_STORY_AFTER},
        {"storyb", consts::X0_STORY_BEFORE},
        {"interval", consts::X0_SAMPLING_INTERVAL},
        {"name", consts::X0_USERNAME},
        {"host", consts::X0_HOST},
        {"port", consts::X0_PORT},
    };
    return table;
}

std::vector<std::string> split_rule_list(std::string_view list) { return split(list, ','); }

std::optional<Rule> parse_rule(std::string_view item) {
    const std::string_view rule = validators::strip_blanks(item);
    if (rule.empty()) return std::nullopt;
    // For "def_port_x_80" the words are def, port, x and 80, and the argument becomes the port
    // window's name followed by "-80". "hide_conn" has two words and yields the window name alone.
    // A value cannot contain "_", since only its last piece would survive.
    const std::vector<std::string> words = split(rule, '_');
    if (words.size() < 2) {
        throw RuleError("The rule \"" + std::string(rule) + "\" has no group word.");
    }
    const auto action = action_of(words[0]);
    if (!action) throw RuleError("The action \"" + words[0] + "\" is unknown.");
    const std::string* window = window_of(words[1]);
    if (window == nullptr) throw RuleError("The group \"" + words[1] + "\" is unknown.");
    // Words between the group and the last one play no part.
    return Rule{*action, words.size() == 2 ? *window : *window + "-" + words.back()};
}

std::pair<std::string, std::string> split_default(std::string_view cmd) {
    // Only the first dash separates, so "w-a-b" gives "w" and "a-b". A value may hold dashes, a
    // window name may not; "w-" gives an empty value.
    const std::size_t dash = cmd.find('-');
    if (dash == std::string_view::npos) {
        throw RuleError("The default \"" + std::string(cmd) + "\" names no value.");
    }
    return {std::string(cmd.substr(0, dash)), std::string(cmd.substr(dash + 1))};
}

std::string builtin_rules(std::string_view type) {
    std::string_view fallback;
    for (const auto& [key, rules] : consts::DEFAULT_CAMERA_CONF) {
        if (key == type) return std::string(rules);
        // Remembered in passing, because the type's own row may still follow. Without either row
        // the result is empty.
        if (key == DEFAULT) fallback = rules;
    }
    return std::string(fallback);
}

RuleChoice choose_rules(const conf::SettingsDocument& conf, const std::string& type) {
    RuleChoice choice;
    // Leaves `known` as the caller has set it, so the branches for an absent type clear it before
    // calling this.
    const auto builtin = [&](const std::string& why) {
        choice.rules = builtin_rules(type);
        choice.add_entry = false;
        choice.warning =
            why + " The built-in rules of " + (type.empty() ? "an empty type" : type) + " apply.";
        return choice;
    };
    if (!conf.has_section(CAMERAS)) {
        choice.known = false;
        return builtin("ovu.conf has no section Cameras.");
    }
    const auto cameras = conf.section(CAMERAS);
    if (cameras.contains(type)) {
        const conf::Value rules = cameras.get(type);
        // The type is a key here, only without a value, so `known` stays true and no entry is
        // asked for.
        if (!rules) return builtin("The camera type " + type + " has no rules in ovu.conf.");
        choice.rules = *rules;
        return choice;
    }
    choice.known = false;
    const conf::Value fallback = cameras.contains(DEFAULT) ? cameras.get(DEFAULT) : conf::Value{};
    if (!fallback) return builtin("ovu.conf's section Cameras has no default rules.");
    choice.rules = *fallback;
    // An empty type still gets the default list but must not become a key of Cameras.
    choice.add_entry = !type.empty();
    return choice;
}

CameraUrl camera_url(std::string_view ip_field, std::string_view host) {
    // The field reads "IP: " and the address: the piece after the first ":".
    const std::vector<std::string> pieces = split(ip_field, ':');
    const std::string ip =
        pieces.size() > 1 ? std::string(validators::strip_blanks(pieces[1])) : std::string();
    CameraUrl result;
    std::int64_t port = BASE_PORT;
    const std::size_t dot = host.rfind('.');
    const auto number = dot == std::string_view::npos
                            ? std::nullopt
                            : validators::parse_whole_number(host.substr(dot + 1));
    // The range is tested before the addition, because signed overflow is undefined behaviour.
    if (number && *number <= std::numeric_limits<std::int64_t>::max() - BASE_PORT &&
        *number >= std::numeric_limits<std::int64_t>::min() + BASE_PORT) {
        port = BASE_PORT + *number;
    } else {
        result.port_failed = true;
    }
    result.url = "http://" + ip + ":" + std::to_string(port);
    return result;
}

}  // namespace helpers::camera_rules
