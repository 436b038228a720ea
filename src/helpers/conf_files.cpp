// The two settings files on disk: reading, saving, defaults and the start-up checks.
#include <algorithm>
#include <filesystem>

#include "helpers/atomic_file.h"
#include "helpers/conf.h"
#include "helpers/consts.h"
#include "vorpel_helpers/log.h"

namespace helpers::conf {

namespace fs = std::filesystem;

namespace {

// The sections from General to Units belong to the main settings file, Countries and Cached to the
// systems file.
constexpr char SECTION_GENERAL[] = "General";
constexpr char SECTION_CAMERAS[] = "Cameras";
constexpr char SECTION_MULTI[] = "Multi";
constexpr char SECTION_TAGS[] = "Tags";
constexpr char SECTION_UNITS[] = "Units";
constexpr char SECTION_COUNTRIES[] = "Countries";
constexpr char SECTION_CACHED[] = "Cached";
constexpr char OLD_MULTI_PREFIX[] = "wim-";
// Sections that start_ovu_conf removes when it converts a file without Tags.
constexpr std::array<std::string_view, 2> OLD_LAYOUT_SECTIONS{"WiM", "ANPR"};
// tag_flags turns these on whatever the file says, and adds them when the file does not list them.
constexpr std::array<std::string_view, 2> ALWAYS_SHOWN_TAGS{"wim-ts", "wim-lane"};

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

template <typename Pairs>
Table text_table(const Pairs& pairs) {
    Table out;
    for (const auto& [key, value] : pairs) out.emplace_back(std::string(key), std::string(value));
    return out;
}

bool is_existing_file(const fs::path& file) {
    std::error_code ec;
    // The error code keeps status from throwing. A directory or a path whose status cannot be
    // obtained counts as no file, so the start-up functions then go on to write defaults.
    return fs::is_regular_file(fs::status(file, ec));
}

Table multi_defaults() {
    Table out;
    // Settings tables hold text, so the counts are stored as decimal strings.
    for (const auto& [tag, count] : DEFAULT_MULTI) out.emplace_back(tag, std::to_string(count));
    return out;
}

TextTable as_text(const Table& table) {
    TextTable out;
    // A key without a value becomes an empty string, so callers can no longer tell it from a key
    // whose value is empty.
    for (const auto& [key, value] : table) out.emplace_back(key, value.value_or(""));
    return out;
}

std::optional<std::string> general_text(const SettingsDocument& conf, std::string_view key) {
    // Testing first makes an absent key an ordinary result, and get is not called for it.
    if (!conf.has_option(SECTION_GENERAL, key)) return std::nullopt;
    return conf.get(SECTION_GENERAL, key);
}

}  // namespace

TagTable default_tags() {
    TagTable out;
    for (const auto& [tag, shown] : DEFAULT_TAGS) out.emplace_back(tag, shown);
    return out;
}

Table country_table() { return text_table(MAP_COUNTRIES); }
Table camera_table() { return text_table(consts::DEFAULT_CAMERA_CONF); }
// Derived from the same table that is written to the file, so the returned mapping and the saved
// one cannot drift apart.
TextTable default_countries() { return as_text(country_table()); }

SettingsDocument read_conf() { return read_conf(consts::CONF()); }

SettingsDocument read_conf(const PathLike& file_name) {
    // The main settings are read as case-keeping, while the systems file uses a case-folding
    // document; each file has to be read and written in its own mode.
    SettingsDocument doc = SettingsDocument::case_keeping();
    doc.read_file(file_name);
    return doc;
}

void save_conf(const SettingsDocument& conf) { save_conf(conf, consts::CONF()); }

void save_conf(const SettingsDocument& conf, const PathLike& file_name) {
    try {
        // The whole document is written each time. A WriteError becomes a FileError that names the
        // file, so callers need not know about the atomic writer.
        atomic_file::replace_file(file_name, conf.write_string());
    } catch (const atomic_file::WriteError& e) {
        throw FileError("Cannot save the settings file " + file_name.string() + ": " + e.reason() +
                        ".");
    }
}

void add_default_tags(SettingsDocument& conf, const TagTable& all_tags) {
    Table tags;
    // The flags are stored as words, which tag_flags turns back into booleans.
    for (const auto& [tag, shown] : all_tags) tags.emplace_back(tag, shown ? "on" : "off");
    // Guards the user's own choices: replace_section would overwrite an existing Tags section. The
    // check comes before any change, so a throw leaves the document as it was.
    if (conf.has_section(SECTION_TAGS))
        throw FormatError("The settings already have a section \"Tags\".");
    conf.replace_section(SECTION_TAGS, tags);
}

TextTable reset_systems_conf() { return reset_systems_conf(consts::CONF_SYSTEMS()); }

TextTable reset_systems_conf(const PathLike& file_name) {
    // Starts from an empty document, so everything the old file held, cached entries included, is
    // dropped.
    SettingsDocument doc = SettingsDocument::case_folding();
    doc.replace_section(SECTION_COUNTRIES, country_table());
    // The empty section is needed: start_systems_conf treats a file without Cached as corrupted
    // and would ask about it at the next start.
    doc.add_section(SECTION_CACHED);
    save_conf(doc, file_name);
    return default_countries();
}

// Expects a Tags section; start_ovu_conf calls this only after finding or adding one. The document
// itself is not changed, so corrected values exist only in the result.
TagTable tag_flags(const SettingsDocument& conf) {
    TagTable out;
    for (const auto& [tag, value] : conf.section(SECTION_TAGS).items()) {
        // A key without a value and a word that is not a boolean are handled alike: a warning is
        // logged and the tag is off.
        std::optional<bool> shown = value ? boolean_word(*value) : std::nullopt;
        if (!shown) {
            logger().warning("Tag " + tag + " in ovu.conf had invalid value. Setting to off.");
            shown = false;
        }
        out.emplace_back(tag, *shown);
    }
    for (std::string_view tag : ALWAYS_SHOWN_TAGS) {
        // An entry already present is switched on in place and keeps its position; a missing one
        // goes to the end.
        const auto it = std::find_if(out.begin(), out.end(),
                                     [&](const auto& entry) { return entry.first == tag; });
        if (it == out.end())
            out.emplace_back(tag, true);
        else
            it->second = true;
    }
    return out;
}

// ---------------------------------------------------------------- start-up

OvuConfStart start_ovu_conf(const AskYesNo& ask, const TagTable& all_tags) {
    return start_ovu_conf(ask, all_tags, consts::CONF());
}

OvuConfStart start_ovu_conf(const AskYesNo& ask, const TagTable& all_tags,
                            const PathLike& file_name) {
    OvuConfStart result;
    // A first start writes a complete file and then falls through to the normal reading below, so
    // new and existing files give their results by the same path.
    if (!is_existing_file(file_name)) {
        SettingsDocument fresh = SettingsDocument::case_keeping();
        fresh.replace_section(SECTION_GENERAL, {{"update_channel", "stable"}});
        fresh.replace_section(SECTION_CAMERAS, camera_table());
        fresh.replace_section(SECTION_MULTI, multi_defaults());
        add_default_tags(fresh, all_tags);
        fresh.replace_section(SECTION_UNITS, text_table(DEFAULT_UNITS));
        save_conf(fresh, file_name);
        result.created = true;
    }
    SettingsDocument conf = read_conf(file_name);

    // A file without General reads as one in which all its keys are absent.
    result.update_channel = general_text(conf, "update_channel");
    result.default_ports = general_text(conf, "default_ports");
    result.default_ip = general_text(conf, "default_ip");
    // Only the presence of the key counts, not its value: a warning key set to "off" still gives
    // true.
    result.camera_warning = conf.has_option(SECTION_GENERAL, consts::CONF_WARNING_CAMERA);
    result.country_warning = conf.has_option(SECTION_GENERAL, consts::CONF_WARNING_COUNTRIES);

    if (!conf.has_section(SECTION_CAMERAS)) {
        conf.replace_section(SECTION_CAMERAS, camera_table());
        save_conf(conf, file_name);
    } else if (!conf.section(SECTION_CAMERAS).equals(camera_table())) {
        logger().info("Cameras section in ovu.conf is non-default.");
        // Without the warning key the section is reset without a question, since the left side
        // already decides. With it, the user is asked, and a refusal leaves the section and the
        // file as they are.
        if (!result.camera_warning ||
            ask("You are not using the default camera module configuration. Reset it?",
                "Camera mismatch")) {
            conf.replace_section(SECTION_CAMERAS, camera_table());
            save_conf(conf, file_name);
            logger().info("Cameras section in ovu.conf has been reset.");
        }
    }

    // The Tags section marks the current layout. Its absence starts the conversion below, which
    // adds it, so the conversion runs once per file.
    if (conf.has_section(SECTION_TAGS)) {
        result.tags = tag_flags(conf);
        if (conf.has_section(SECTION_MULTI)) result.multi = conf.section(SECTION_MULTI).items();
    } else {
        // A file of the layout before Tags: Multi's keys gain the group prefix. A key that
        // has it already (a file that lost only its Tags) keeps its name: prefixed again it
        // would name no tag, and every numbered column would be gone from then on.
        if (conf.has_section(SECTION_MULTI)) {
            // For example "x" becomes "wim-x" while "wim-x" stays unchanged; the counts are
            // carried over as they are.
            for (auto& [tag, count] : conf.section(SECTION_MULTI).items())
                result.multi.emplace_back(
                    tag.starts_with(OLD_MULTI_PREFIX) ? tag : std::string(OLD_MULTI_PREFIX) + tag,
                    count);
            conf.replace_section(SECTION_MULTI, result.multi);
        }
        // Cannot throw for an existing section, because this branch is taken only when Tags is
        // absent.
        add_default_tags(conf, all_tags);
        for (std::string_view old : OLD_LAYOUT_SECTIONS) conf.remove_section(old);
        // One save after all the steps puts the renamed keys, the new tags and the removal of the
        // old sections on disk together.
        save_conf(conf, file_name);
        // Going through tag_flags, not copying all_tags, turns the always-shown tags on here as
        // well.
        result.tags = tag_flags(conf);
    }

    // A file without Units leaves the result's table empty; no defaults are filled in.
    if (conf.has_section(SECTION_UNITS)) result.units = conf.section(SECTION_UNITS).items();
    return result;
}

TextTable start_systems_conf(bool country_warning, const AskYesNo& ask) {
    return start_systems_conf(country_warning, ask, consts::CONF_SYSTEMS());
}

TextTable start_systems_conf(bool country_warning, const AskYesNo& ask, const PathLike& file_name) {
    // A missing file is created with the defaults without asking, as there is nothing of the
    // user's to lose.
    if (!is_existing_file(file_name)) return reset_systems_conf(file_name);

    SettingsDocument conf = SettingsDocument::case_folding();
    conf.read_file(file_name);
    // Both sections are required. This test must come before the comparison below, which reads
    // Countries.
    if (!conf.has_section(SECTION_COUNTRIES) || !conf.has_section(SECTION_CACHED)) {
        if (ask("File systems.conf is corrupted. Mapping IP's to site names will not work. Do "
                "you want to reset it to defaults?",
                "File corrupted"))
            return reset_systems_conf(file_name);
        return {};  // site naming finds no country until the file is mended
    }
    if (!conf.section(SECTION_COUNTRIES).equals(country_table())) {
        logger().info("Countries section in systems.conf is non-default.");
        // As with the cameras, a false flag means a reset without a question. start_ovu_conf
        // reports such a flag in its result.
        if (!country_warning ||
            ask("Countries mapping in systems.conf is different than default. Reset it?",
                "Countries mismatch")) {
            TextTable countries = default_countries();
            // Only Countries is replaced in the document that was read, so Cached survives, unlike
            // in reset_systems_conf.
            conf.replace_section(SECTION_COUNTRIES, country_table());
            save_conf(conf, file_name);
            logger().info("Countries section in systems.conf has been reset.");
            return countries;
        }
    }
    // Reached when the table equals the defaults or the user kept a different one; either way the
    // file's own mapping is returned.
    return as_text(conf.section(SECTION_COUNTRIES).items());
}

}  // namespace helpers::conf
