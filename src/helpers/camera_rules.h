#pragma once
// The camera page's rules without windows: the grammar of a camera type rule, the choice of a
// type's rule list from ovu.conf's Cameras section, and the address of a camera's web page.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/conf.h"

namespace helpers::camera_rules {

// A rule that cannot be read; the page logs it and goes on with the next one.
class RuleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Action { hide, dis, def };

// Group word -> window name on the camera page; the order is the page's reset pass.
const std::vector<std::pair<std::string, std::string>>& groups();

// One rule, read: the operation and the argument it receives (the window name, or the window
// name, "-" and the rule's last word).
struct Rule {
    Action action;
    std::string argument;
};

// The items of a rule list, split at every ",", blanks kept.
std::vector<std::string> split_rule_list(std::string_view list);

// Reads one item. Nothing for an item of blanks only (skipped silently); RuleError for fewer
// than two words or a word that is in neither table (case counts).
std::optional<Rule> parse_rule(std::string_view item);

// A "def" argument split at its first "-" into window name and value; RuleError without one.
std::pair<std::string, std::string> split_default(std::string_view cmd);

// The rule list that applies to a camera type, and what select_camera must do besides.
struct RuleChoice {
    std::string rules;
    bool known = true;                   // the type is a key of Cameras
    bool add_entry = false;              // add type = the default list to Cameras and save
    std::optional<std::string> warning;  // ovu.conf could not give the list
};

// The type's own list when Cameras holds it with a value; otherwise the `default` list, with
// add_entry for a non-empty type. A missing Cameras, a missing or valueless `default` or a
// valueless type falls back to the built-in table (the type's row, else `default`), adds
// nothing and warns.
RuleChoice choose_rules(const conf::SettingsDocument& conf, const std::string& type);

// The built-in rule list of a type: its row of DEFAULT_CAMERA_CONF, else the `default` row.
std::string builtin_rules(std::string_view type);

// The address of a camera's web page through the site system: the service IP from the status
// bar's field ("IP: 10.1.2.3"), the port 8800 plus the host's last number. `port_failed`
// tells that no number could be taken and 8800 was used.
struct CameraUrl {
    std::string url;
    bool port_failed = false;
};
CameraUrl camera_url(std::string_view ip_field, std::string_view host);

}  // namespace helpers::camera_rules
