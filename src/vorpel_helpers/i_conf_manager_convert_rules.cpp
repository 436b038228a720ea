// What each child of a form-4 module element becomes in its form-5 module table.
#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <system_error>

#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "helpers/validators.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/i_conf_manager_convert.h"

namespace vorpel_helpers::i_conf_manager::convert_detail {

namespace {

namespace fs = std::filesystem;
namespace consts = helpers::consts;
using toml::Array;
using toml::Table;
using toml::Value;

// The longest offset list one lane may get; an `mp` number beyond it is a broken file, not a
// reason to allocate without bound.
constexpr std::int64_t MAX_OFFSET_POSITIONS = 64;

// Matched for every module kind, but only after the kind-specific rules of convert_plain and
// before typed_by_default, so these tags never reach the module table and leave no log line. The
// array size is spelled out and has to grow with the list.
constexpr std::array<std::string_view, 10> DROPPED_TAGS{
    "polling_interval", "lane_sep_angle",         "lane_sep_offset_start",
    "left_lane",        "boss_receive",           "num_events_to_parse",
    "recv_buffer_size", "reclassify_by_ff_start", "reclassify_by_ff_end",
    "mp_mode"};

// Stands in for a missing text in messages, so an element without text and one holding the word
// None read the same in the log.
std::string shown(const std::optional<std::string>& text) { return text ? *text : "None"; }

// Missing text and unreadable text both end in the same exception, so callers get a usable number
// or the conversion stops. Rules that treat a missing text more gently must test for it before
// calling this.
std::int64_t integer_of(const std::optional<std::string>& text, const ModuleContext& ctx,
                        std::string_view tag) {
    if (text) {
        if (auto v = helpers::text_forms::parse_int(*text)) return *v;
    }
    throw std::runtime_error("Cannot convert " + ctx.name + ":" + std::string(tag) + ": " +
                             shown(text) + " is not an integer.");
}

// Counterpart of integer_of for float settings, with the same refusal of missing text.
double float_of(const std::optional<std::string>& text, const ModuleContext& ctx,
                std::string_view tag) {
    if (text) {
        if (auto v = helpers::text_forms::parse_float(*text)) return *v;
    }
    throw std::runtime_error("Cannot convert " + ctx.name + ":" + std::string(tag) + ": " +
                             shown(text) + " is not a number.");
}

// ------------------------------------------------------------------ elements with sub-elements

// The text of the `typ` child of a module element, used to tell ffgroup cameras apart.
std::optional<std::optional<std::string>> module_typ(const ModuleContext& ctx) {
    // Two levels of optional keep two cases apart: the outer one is empty when the module has no
    // `typ` child, the inner one when that child exists but has no text.
    const xml::Element typ = ctx.module.find("typ");
    if (!typ) return std::nullopt;
    return typ.text();
}

// Turns the collected lane -> (mp -> value) tables into lane -> list, where position mp - 1 of the
// list holds the value. Lane "2" with mp 1 = 5 and mp 3 = 7 becomes "2" = [5, 0, 7].
Value offset_table(const ModuleContext& ctx, const Table& data) {
    Table out;
    for (const auto& [num, positions] : data) {
        std::int64_t count = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> values;
        for (const auto& [mp, value] : positions.as_table()) {
            const auto index = helpers::text_forms::parse_int(mp);
            if (!index) {
                throw std::runtime_error("Cannot convert " + ctx.name +
                                         ":offset: measurement point " + mp +
                                         " is not an integer.");
            }
            // The highest number sets the list length even when its spelling fills nothing: "04"
            // stretches the list to four positions but leaves the fourth at 0.
            count = std::max(count, *index);
            // Only an `mp` that is exactly the decimal text of a position fills it.
            if (mp == std::to_string(*index)) values.emplace_back(*index, value.as_integer());
        }
        // Too long a list is logged and cut, and the conversion goes on; with mp 1 and mp 100 the
        // list gets 64 positions and the value of mp 100 is lost.
        if (count > MAX_OFFSET_POSITIONS) {
            ctx.logger.error("Offset of " + ctx.name + " lane " + num +
                             " names measurement point " + std::to_string(count) +
                             "; only the first " + std::to_string(MAX_OFFSET_POSITIONS) +
                             " are kept.");
            count = MAX_OFFSET_POSITIONS;
        }
        // Starting from zeros gives each position that no sub-element names the offset 0.
        std::vector<std::int64_t> list(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)),
                                       0);
        for (const auto& [index, value] : values) {
            // Measurement points count from 1 and the list from 0. The range test also drops mp 0,
            // negative numbers and those beyond the cut, which would otherwise write outside the
            // list.
            if (index >= 1 && index <= count) list[static_cast<std::size_t>(index - 1)] = value;
        }
        Array array;
        for (const auto v : list) array.push_back(Value(v));
        out.append(num, Value(std::move(array)));
    }
    return Value(std::move(out));
}

// A flag list (every value true) becomes the list of its keys: integers when all read as one.
std::optional<Value> key_list(const Table& data) {
    // An empty table has no first entry to look at, so the empty test must come first. A first
    // value that is not a bool already rules out a flag list.
    if (data.empty() || !data.begin()->value.is_bool()) return std::nullopt;
    for (const auto& entry : data) {
        // One number or one false among the flags is enough to keep the whole table as it is,
        // because a plain list of keys would lose that value.
        if (!entry.value.is_bool() || !entry.value.as_bool()) return std::nullopt;
    }
    // All keys must read as integers or none is used as one: "1", "2" gives [1, 2], while "1", "a"
    // gives the texts ["1", "a"], so a list never mixes types.
    Array numbers;
    bool all_numbers = true;
    for (const auto& entry : data) {
        const auto v = helpers::text_forms::parse_int(entry.key);
        if (!v) {
            all_numbers = false;
            break;
        }
        numbers.push_back(Value(*v));
    }
    if (all_numbers) return Value(std::move(numbers));
    Array texts;
    for (const auto& entry : data) texts.push_back(Value(entry.key));
    return Value(std::move(texts));
}

// The table collected under `key`. A lane list entry of the same name already holds a plain
// value there, which no lane table can join.
Table& sub_table(const ModuleContext& ctx, const std::string& tag, Table& data,
                 const std::string& key) {
    Value* v = data.find(key);
    if (v == nullptr) v = &data.append(key, Value(Table()));
    if (!v->is_table()) {
        throw std::runtime_error("Cannot convert " + ctx.name + ":" + tag + ": " + key +
                                 " is both a lane entry and a table of lanes.");
    }
    return v->as_table();
}

// Returns the key under which something was stored, or nothing.
std::optional<std::string> convert_structured(const ModuleContext& ctx,
                                              const xml::Element& element) {
    // Works in two steps: the loop gathers all sub-elements in `data` according to the kind and
    // tag of the parent, then the end of the function picks the final shape, which is an offset
    // table, a list or a plain table. The returned key tells check where to look.
    const std::string tag = element.tag();
    const std::string& kind = ctx.kind;
    const bool offsets = (kind == consts::MOD_CAMERA && tag == "cam_focus") ||
                         (kind == consts::MOD_RECEIVE && tag == "offset_from_boss");
    const bool ignored_classes = kind == consts::MOD_CAMERA && tag == "ignore_classes";
    const bool name_list =
        (kind == consts::MOD_PICTURE &&
         (tag == "default_cam_names" || tag == "default_cam_types")) ||
        ((kind == consts::MOD_CAN || kind == consts::MOD_RECEIVE) && tag == "board_ids");
    const bool filter_rules =
        (kind == consts::MOD_OUTPUT || kind == consts::MOD_OUTPUT_CLIENT) && tag == "filter_rules";

    // Holds different shapes depending on the rule: text -> true for flags, attribute value ->
    // number for lanes, or one nested table per name for offsets and elements with a `lane`
    // attribute.
    Table data;
    // Stays empty until a sub-element stores something, which is how an element without usable
    // data is recognised after the loop.
    std::optional<std::string> key;
    for (const xml::Element& el : element.children()) {
        const auto text = el.text();
        const std::string el_tag = el.tag();
        if (offsets) {
            const auto num = el.get("num");
            const auto mp = el.get("mp");
            if (!num || !mp) {
                throw std::runtime_error("Cannot convert " + ctx.name + ":" + tag + ": " + el_tag +
                                         " lacks its num or mp attribute.");
            }
            // Both attributes stay text keys here; offset_table reads the mp as a number later.
            // num "2", mp "1" and text 5 are collected as "2" -> ("1" -> 5).
            sub_table(ctx, tag, data, *num).set(*mp, Value(integer_of(text, ctx, tag)));
            key = RCV_OFFSET;
        } else if (ignored_classes || filter_rules) {
            // Nothing is collected for these tags, so the key stays empty and the element ends in
            // the warning below and the "Ignored" line of check.
            continue;
        } else if (name_list) {
            if (!text) continue;  // a name list entry without text means nothing
            // A name that occurs twice is kept once, at its first place. The value true marks it
            // as a flag, so key_list can turn the names into a list at the end.
            if (!data.contains(*text)) data.append(*text, Value(true));
            key = tag;
        } else if (const auto lane = el.get("lane")) {
            sub_table(ctx, tag, data, el_tag).set(*lane, Value(integer_of(text, ctx, el_tag)));
            key = el_tag;
        } else if (!text) {
            // Only the rules above give a sub-element without text a meaning.
            throw std::runtime_error("Cannot convert " + ctx.name + ":" + tag + ": " + el_tag +
                                     " has no text.");
        } else if (el_tag == "lane" && !helpers::validators::strip_blanks(*text).empty()) {
            // Without attributes the text itself is the lane: "3" becomes the flag "3" = true and
            // ends up as [3]. With attributes each attribute value is a lane and the text its
            // number: num "2" with text 5 gives "2" = 5.
            const auto attributes = el.attributes();
            if (attributes.empty()) {
                data.set(*text, Value(true));
            } else {
                const auto number = integer_of(text, ctx, el_tag);
                for (const auto& [name, value] : attributes) data.set(value, Value(number));
            }
            key = tag;
        } else if (!helpers::validators::strip_blanks(*text).empty()) {
            // Only this sub-element is passed over; siblings that were or will be collected still
            // count.
            ctx.logger.warning("Parsing of sub-tags not implemented for non-lane tags such as " +
                               kind + "/" + tag + "/" + el_tag + ".");
        }
    }

    if (!key) {
        ctx.logger.warning("Tag " + kind + "/" + tag +
                           "/None has been skipped because it contains no data.");
        return std::nullopt;
    }
    // Offsets must be caught before key_list gets a chance, since their nested tables need
    // positions filled in rather than a copy of the keys.
    if (*key == RCV_OFFSET) {
        ctx.sec_data.set(*key, offset_table(ctx, data));
    } else if (auto list = key_list(data)) {
        ctx.sec_data.set(*key, std::move(*list));
    } else {
        ctx.sec_data.set(*key, Value(std::move(data)));
    }
    return key;
}

// ------------------------------------------------------------------------------ plain elements

void copy_cypher(const ModuleContext& ctx, const std::string& file_name) {
    // The key file is looked for beside the XML file, not in the working directory.
    const fs::path source = ctx.xml_path.parent_path() / file_name;
    try {
        // Tested inside the try block so that a refused name is logged like a failed copy instead
        // of ending the conversion. The name is joined to both folders, and a separator or ".." in
        // it could lead out of them.
        if (!is_bare_file_name(file_name)) {
            throw std::runtime_error("the name " + file_name + " is not a plain file name");
        }
        const fs::path folder = ctx.out_dir / "cypher";
        fs::create_directory(folder);
        // Copied beside its final name and renamed over it, so no half-copied key stays behind.
        const fs::path target = folder / file_name;
        // The temporary file lies in the target folder, so the rename stays within one directory.
        const fs::path tmp = folder / ("." + file_name + ".tmp");
        fs::copy_file(source, tmp, fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::rename(tmp, target, ec);
        if (ec) {
            fs::remove(tmp, ec);
            throw fs::filesystem_error("cannot replace file", target, ec);
        }
    } catch (const std::exception& e) {
        ctx.logger.error("Failed to copy cypher file from " + source.string() +
                         ". Make sure to do it manually (if it exists) and report this problem: " +
                         e.what() + ".");
    }
}

// The value of an element that has no rule of its own, typed by the working default.
std::optional<Value> typed_by_default(const ModuleContext& ctx, const std::string& tag,
                                      const std::optional<std::string>& text, bool& failed) {
    // Only the type of the default matters here, not its value; comparing values is left to check.
    // `failed` is set just for a known key without text, while an unknown empty tag gets a
    // warning.
    if (const Value* d = ctx.default_keys.find(tag)) {
        if (!text) {
            failed = true;
            return std::nullopt;
        }
        // Flags are read as numbers: 0 gives false and any other integer true.
        if (d->is_bool()) return Value(integer_of(text, ctx, tag) != 0);
        if (d->is_integer()) return Value(integer_of(text, ctx, tag));
        if (d->is_float()) return Value(float_of(text, ctx, tag));
        return Value(*text);
    }
    if (!text) {
        ctx.logger.warning("Skipping empty tag " + tag + ".");
        return std::nullopt;
    }
    // Digits are tried first because the float reader would also take them: "30" stays the integer
    // 30, "0.5" becomes a float and other text remains a string.
    if (helpers::validators::is_digits(*text)) return Value(integer_of(text, ctx, tag));
    if (const auto f = helpers::text_forms::parse_float(*text)) return Value(*f);
    return Value(*text);
}

// Only Stored makes convert_child go on to check. Passed and Failed end the work on the element,
// and whatever they have to report is already logged.
enum class Outcome { Stored, Passed, Failed };

// Applies the first matching rule; `key` is where the value went (or would have gone).
Outcome convert_plain(const ModuleContext& ctx, const xml::Element& element, std::string& key) {
    const std::string tag = element.tag();
    const std::string& kind = ctx.kind;
    const auto text = element.text();
    key = tag;
    std::optional<Value> value;
    // A missing text counts as a failure from the start, so the rules below merely skip reading
    // it. Rules that drop a tag return before this is looked at, and the last branch decides anew.
    bool failed = !text;
    // Extra work that must wait until the value is in the module table; it runs at the end of this
    // function, while `ctx` is still alive.
    std::function<void()> after_store;

    if ((kind == consts::MOD_RECEIVE && tag == "typ") ||
        (kind == consts::MOD_CAMERA && tag == "init_type")) {
        key = MOD_TYPE;
        if (text && kind == consts::MOD_RECEIVE && *text == "vorpel") {
            value = Value("zelvo");
            // The old type name brings the lanes 1 to 8 with it. They are set directly and do not
            // pass through check, so they stay even if they equal the default.
            after_store = [&ctx] {
                Array lanes;
                for (int i = 1; i <= 8; ++i) lanes.push_back(Value(i));
                ctx.sec_data.set("lanes", Value(std::move(lanes)));
            };
        } else if (text) {
            value = Value(*text);
        }
    } else if (kind == consts::MOD_RECEIVE && tag == "cypher_name") {
        key = "cypher_file";
        if (text) {
            value = Value(*text);
            // The file name is captured by value, and a copy that fails leaves the `cypher_file`
            // key in place.
            after_store = [&ctx, name = *text] { copy_cypher(ctx, name); };
        }
    } else if (kind == consts::MOD_STATUS && (tag == STAT_NTP || tag == STAT_OVPN)) {
        if (text) value = Value(windows_forward_slash(*text));
    } else if (kind == consts::MOD_STATUS && tag == "time_interval") {
        key = STAT_INTERVAL;
        if (text) value = Value(integer_of(text, ctx, tag));
    } else if (kind == consts::MOD_OUTPUT && tag == OUT_PORT && text &&
               (*text == "8170" || *text == "50001")) {
        // The first output with one of these two ports enters its name as `save_to_ext`. A later
        // one finds the entry taken, logs the conflict and keeps its port out of the table. A
        // missing entry or an empty string counts as free. Outputs on other ports fall through to
        // the general rules.
        const Value* current = ctx.global_default.find("save_to_ext");
        if (current != nullptr && !(current->is_string() && current->as_string().empty())) {
            ctx.logger.critical(
                "There are multiple output tags in the configuration. Make sure the correct one "
                "was saved to global.toml as \"save_to_ext\".");
            return Outcome::Passed;
        }
        ctx.global_default.set("save_to_ext", Value(ctx.name));
        value = Value(integer_of(text, ctx, tag));
    } else if (kind == consts::MOD_HYSTERESIS && tag == "no_vpn_host_end") {
        key = HIST_VPN_TIMEOUT;
        if (text) value = Value(integer_of(text, ctx, tag));
    } else if ((kind == consts::MOD_PICTURE || kind == consts::MOD_OUTPUT) &&
               tag == "max_client_threads") {
        key = OUT_MAX_THREADS;
        if (text) value = Value(integer_of(text, ctx, tag));
    } else if (kind == consts::MOD_PICTURE && tag == "recv_buffer") {
        return Outcome::Passed;
    } else if (std::find(DROPPED_TAGS.begin(), DROPPED_TAGS.end(), tag) != DROPPED_TAGS.end()) {
        return Outcome::Passed;
    } else if (tag == FFGROUP_VEH_END && module_typ(ctx)) {
        // Reached only when the module has a `typ` child; without one, the tag is typed by its
        // default. Under a type other than ffgroup the setting is dropped silently, under ffgroup
        // the number becomes a bool.
        const auto typ = *module_typ(ctx);
        if (!typ || *typ != "ffgroup") return Outcome::Passed;
        if (text) value = Value(integer_of(text, ctx, tag) != 0);
    } else {
        // From here typed_by_default decides whether a missing text is a failure or just an empty
        // tag to skip.
        failed = false;
        value = typed_by_default(ctx, tag, text, failed);
    }

    if (failed) {
        ctx.logger.error("Could not save " + ctx.name + ": " + tag + " = None");
        return Outcome::Failed;
    }
    if (value) {
        ctx.sec_data.set(key, std::move(*value));
        if (after_store) after_store();
    }
    return Outcome::Stored;
}

// Last step for each element: keeps the module table down to what differs from DEFAULT and logs
// the outcome. It must run after the value is stored, since it reads the value back by key.
void check(const ModuleContext& ctx, const std::string& tag,
           const std::optional<std::string>& key) {
    if (!key) {
        ctx.logger.info("Ignored " + ctx.name + ":" + tag +
                        " because no valid conversion could be found.");
        return;
    }
    // The comparison uses the DEFAULT table of the kind's document, not the working defaults that
    // typed_by_default consults. With 30 in DEFAULT, a module's own 30 is erased and a 60 is kept.
    const Value* stored = ctx.sec_data.find(*key);
    const Value* preset = ctx.sec_default.find(*key);
    if (stored != nullptr && preset != nullptr && *stored == *preset) {
        ctx.logger.info("Removed " + ctx.name + ":" + tag +
                        " because value is the same as default.");
        ctx.sec_data.erase(*key);
    } else if (stored != nullptr) {
        ctx.logger.debug(ctx.name + ": " + *key + " has value " + log_value_text(*key, *stored));
    } else {
        ctx.logger.error("Conversion error for " + ctx.name + ", " + *key + ".");
    }
}

}  // namespace

// Having children decides the path, whatever the tag: such elements go to convert_structured, the
// others to convert_plain. The module's name is no setting and is skipped here.
void convert_child(const ModuleContext& ctx, const xml::Element& child) {
    const std::string tag = child.tag();
    if (ctx.kind == consts::MOD_PICTURE && tag == "old") return;
    if (tag == "name") return;
    if (!child.children().empty()) {
        check(ctx, tag, convert_structured(ctx, child));
        return;
    }
    std::string key;
    if (convert_plain(ctx, child, key) == Outcome::Stored) check(ctx, tag, key);
}

// Splits off a drive or network share first, then rebuilds the rest from its parts. "C:\a\.\b\"
// becomes "C:/a/b". This works on text alone and gives the same result on every platform, without
// asking the file system.
std::string windows_forward_slash(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), '\\', '/');
    std::string drive;
    bool root = false;
    std::size_t pos = 0;
    // Exactly two leading separators mark a network path; with three or more, the text is an
    // ordinary rooted path and "///a" becomes "/a".
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/' && (s.size() == 2 || s[2] != '/')) {
        // A network path: "//server/share" is the drive; it always has a root.
        const std::size_t server_end = s.find('/', 2);
        // The slash after the share name ends the drive. If the server or share is the last part,
        // the whole text is the drive and no parts follow.
        const std::size_t share_end =
            server_end == std::string::npos ? std::string::npos : s.find('/', server_end + 1);
        drive = s.substr(0, share_end);
        pos = share_end == std::string::npos ? s.size() : share_end;
        root = true;
    } else if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        drive = s.substr(0, 2);
        pos = 2;
    }
    // A drive alone does not make a root: "C:a" is relative to the drive's current folder and must
    // not turn into "C:/a".
    if (pos < s.size() && s[pos] == '/') root = true;
    std::vector<std::string> parts;
    while (pos < s.size()) {
        const std::size_t next = s.find('/', pos);
        const std::string part =
            s.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        // Empty parts come from the leading slash, doubled separators and a trailing one; leaving
        // them out is what collapses them.
        if (!part.empty() && part != ".") parts.push_back(part);
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    std::string out = drive + (root ? "/" : "");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

bool is_bare_file_name(std::string_view name) {
    // The explicit length 4 brings the NUL character into the set; without it the view would end
    // before the NUL. Backslash and colon are refused on every platform, even where a file name
    // may hold them.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

}  // namespace vorpel_helpers::i_conf_manager::convert_detail
