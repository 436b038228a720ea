/*
 * Reads the arguments once from left to right and turns them into a run, a help or a refusal. The
 * helpers that read options and values throw Refused, which parse_args catches and turns into the
 * refusal text; unknown arguments are gathered instead and refused together after the last one.
 * Help returns at once, so it wins over unknown arguments before it and over everything after it,
 * while a bad level ahead of it is refused first. When the debug option is repeated, the last
 * level counts.
 */
#include "helpers/cmdline.h"

#include <climits>
#include <optional>

#include "helpers/text_forms.h"

namespace helpers::cmdline {

namespace {

constexpr std::string_view LONG_DEBUG = "--debug";
constexpr std::string_view LONG_HELP = "--help";

// Carries the bare reason; the usage and the program's name are put before it where parse_args
// catches it.
struct Refused {
    std::string reason;
};

// A whole number with the integer text form of the settings files.
std::optional<int> to_int(std::string_view text) {
    const auto value = text_forms::parse_int(text);
    // The range is tested before the narrowing cast, so a number that does not fit an int is
    // refused rather than wrapped.
    if (!value || *value > INT_MAX || *value < INT_MIN) return std::nullopt;
    return static_cast<int>(*value);
}

// "-5" or "-.5" reads as a value, not as an option.
bool looks_negative_number(std::string_view arg) {
    // At least one digit and at most one dot: "-." and "-1.2.3" are no numbers and stay options.
    if (arg.size() < 2 || arg[0] != '-') return false;
    bool digit = false;
    bool dot = false;
    for (char c : arg.substr(1)) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return digit;
}

// Decides whether the argument after -d belongs to it. In "-d -5" the -5 is the level; in "-d -h"
// the level is LEVEL_NO_VALUE and -h is read next as an option of its own.
bool takes_value(std::string_view next) {
    return !next.starts_with('-') || looks_negative_number(next) || next == "-";
}

int debug_value(std::string_view text) {
    if (auto level = to_int(text)) return *level;
    throw Refused{"argument -d/--debug: invalid int value: '" + std::string(text) + "'"};
}

// The long option that `name` (with its two dashes) abbreviates, or nothing.
std::optional<std::string_view> long_option(std::string_view name) {
    std::optional<std::string_view> found;
    for (std::string_view option : {LONG_DEBUG, LONG_HELP}) {
        if (option == name) return option;
        // "--d" is enough for --debug. The length test keeps the bare dashes of "--=5" from
        // matching both options as a prefix.
        if (name.size() > 2 && option.starts_with(name)) {
            if (found)
                throw Refused{"ambiguous option: " + std::string(name) + " could match " +
                              std::string(LONG_DEBUG) + ", " + std::string(LONG_HELP)};
            found = option;
        }
    }
    return found;
}

std::string help_text(std::string_view prog) {
    return usage(prog) +
           "\noptions:\n"
           "  -h, --help            show this help message and exit\n"
           "  -d [DEBUG], --debug [DEBUG]\n"
           "                        run application with debug output\n";
}

}  // namespace

std::string usage(std::string_view prog) {
    return "usage: " + std::string(prog) + " [-h] [-d [DEBUG]]\n";
}

ParseResult parse_args(const std::vector<std::string>& argv, std::string_view prog) {
    ParseResult result;
    std::vector<std::string> unrecognised;
    try {
        bool positional_only = false;
        for (std::size_t i = 0; i < argv.size(); ++i) {
            const std::string_view arg = argv[i];
            const bool has_next = i + 1 < argv.size();
            // The program takes no positional arguments, so these, and whatever follows "--", end
            // up in the refusal. A "--" with nothing after it is accepted.
            if (positional_only || !arg.starts_with('-') || arg == "-" ||
                looks_negative_number(arg)) {
                unrecognised.emplace_back(arg);
                continue;
            }
            if (arg == "--") {
                positional_only = true;
                continue;
            }
            if (arg.starts_with("--")) {
                const auto eq = arg.find('=');
                // Without "=" `eq` is npos and the name is the whole argument.
                const std::string_view name = arg.substr(0, eq);
                const auto option = long_option(name);
                if (!option) {
                    unrecognised.emplace_back(arg);
                } else if (*option == LONG_HELP) {
                    if (eq != std::string_view::npos)
                        throw Refused{"argument -h/--help: ignored explicit argument '" +
                                      std::string(arg.substr(eq + 1)) + "'"};
                    result.action = ParseResult::Action::help;
                    result.text = help_text(prog);
                    return result;
                } else if (eq != std::string_view::npos) {
                    result.args.debug = debug_value(arg.substr(eq + 1));
                } else if (has_next && takes_value(argv[i + 1])) {
                    // The increment consumes the value; otherwise the loop would meet it again and
                    // refuse it as unknown.
                    result.args.debug = debug_value(argv[++i]);
                } else {
                    result.args.debug = LEVEL_NO_VALUE;
                }
                continue;
            }
            // A short option, perhaps with its value attached ("-d5").
            const char letter = arg[1];
            // At least two characters are left here, because a lone "-" was sorted out above.
            const std::string_view attached = arg.substr(2);
            if (letter == 'h') {
                // Flags may be joined ("-hd"): help is taken before the options that follow it.
                if (!attached.empty() && attached[0] != 'h' && attached[0] != 'd')
                    throw Refused{"argument -h/--help: ignored explicit argument '" +
                                  std::string(attached) + "'"};
                result.action = ParseResult::Action::help;
                result.text = help_text(prog);
                return result;
            }
            if (letter != 'd') {
                unrecognised.emplace_back(arg);
                continue;
            }
            // "-d5" and "-d=5" both give level 5.
            if (!attached.empty()) {
                result.args.debug =
                    debug_value(attached.starts_with('=') ? attached.substr(1) : attached);
            } else if (has_next && takes_value(argv[i + 1])) {
                result.args.debug = debug_value(argv[++i]);
            } else {
                result.args.debug = LEVEL_NO_VALUE;
            }
        }
        // Done after the loop so that the message names every unknown argument and a later -h can
        // still win.
        if (!unrecognised.empty()) {
            std::string joined;
            for (const auto& a : unrecognised) joined += (joined.empty() ? "" : " ") + a;
            throw Refused{"unrecognized arguments: " + joined};
        }
    } catch (const Refused& refused) {
        // A level read before the fault stays in `args`; the action tells the caller what to do.
        result.action = ParseResult::Action::refuse;
        result.text = usage(prog) + std::string(prog) + ": error: " + refused.reason + "\n";
    }
    return result;
}

// Lower levels pass unchanged: 10 stays 10, while the 30 of a start without -d becomes 20.
int main_level(int command_line_level) { return command_line_level < 20 ? command_line_level : 20; }

bool is_development_run(std::string_view start_path) {
    const auto dot = start_path.rfind('.');
    if (dot == std::string_view::npos) return false;
    // The text after the last dot may hold a slash: "/a.dev/prog" compares "dev/prog" and is no
    // development run, "/a/prog.dev" is one.
    return start_path.substr(dot + 1) == DEV_MARKER;
}

}  // namespace helpers::cmdline
