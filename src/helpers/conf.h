#pragma once
// The client's own INI settings files, ovu.conf and systems.conf, and the document that holds
// one of them. Our own small reader/writer: the INI libraries at hand lose the difference
// between `key = ` and a valueless `key` and lack the dialect's other rules (continuation
// lines, % references, a DEFAULT section, duplicate checks).
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorpel_helpers/aliases.h"

namespace helpers::conf {

using vorpel_helpers::aliases::PathLike;

// Every fault of this module is a SettingsError with one full sentence.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// Text that is not valid settings text; a duplicate section or key; a bad % in a value; a
// section or key name, or a value, that would change the file's structure when written.
class FormatError : public SettingsError {
  public:
    using SettingsError::SettingsError;
};
// A section or key that is not there.
class MissingError : public SettingsError {
  public:
    using SettingsError::SettingsError;
};
// A value that is not a boolean word.
class ValueError : public SettingsError {
  public:
    using SettingsError::SettingsError;
};
// A settings file that exists but cannot be read, or that cannot be saved.
class FileError : public SettingsError {
  public:
    using SettingsError::SettingsError;
};

// A value is text or absent: an absent value is a valueless key, which still counts as present.
using Value = std::optional<std::string>;
// Ordered plain tables.
using Table = std::vector<std::pair<std::string, Value>>;
using TextTable = std::vector<std::pair<std::string, std::string>>;
using TagTable = std::vector<std::pair<std::string, bool>>;  // tag -> column shown

enum class KeyCase { kept, folded };

namespace detail {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Items in insertion order with a hash index on their name, so that reading a text of many
// keys (an update reply may hold a hundred thousand) stays linear. Removal is rare and
// rebuilds the index.
template <class T, std::string T::*Name>
class IndexedList {
  public:
    using const_iterator = typename std::vector<T>::const_iterator;
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }

    T* find(std::string_view name) {
        const auto it = index_.find(name);
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    const T* find(std::string_view name) const {
        const auto it = index_.find(name);
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    // Appends an item whose name is not there yet.
    T& push_back(T item) {
        index_.emplace(item.*Name, items_.size());
        items_.push_back(std::move(item));
        return items_.back();
    }
    bool erase(std::string_view name) {
        const auto it = index_.find(name);
        if (it == index_.end()) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
        reindex();
        return true;
    }
    void clear() {
        items_.clear();
        index_.clear();
    }

  private:
    void reindex() {
        index_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].*Name, i);
    }
    std::vector<T> items_;
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_;
};

}  // namespace detail

class SettingsDocument;

// The entries of one section, read through its document (entries of a DEFAULT section follow
// the section's own). Every call looks the section up anew: a removed section is a
// MissingError.
class ConstSectionView {
  public:
    const std::string& name() const { return name_; }
    bool contains(std::string_view key) const;
    Value get(std::string_view key) const;  // % references resolved; MissingError when absent
    std::vector<std::string> keys() const;
    Table items() const;  // a copy as a plain table, values resolved
    // The same keys with the same texts, in any order.
    bool equals(const Table& table) const;

  protected:
    ConstSectionView(const SettingsDocument* doc, std::string name)
        : doc_(doc), name_(std::move(name)) {}
    const SettingsDocument* doc_;
    std::string name_;
    friend class SettingsDocument;
};

class SectionView : public ConstSectionView {
  public:
    void set(std::string_view key, Value value);
    void erase(std::string_view key);  // MissingError when the section has no such key
    void clear();                      // removes the section's own entries

  private:
    SectionView(SettingsDocument* doc, std::string name)
        : ConstSectionView(doc, std::move(name)), mutable_doc_(doc) {}
    SettingsDocument* mutable_doc_;
    friend class SettingsDocument;
};

// One INI settings file in memory: ordered sections of ordered entries.
class SettingsDocument {
  public:
    explicit SettingsDocument(KeyCase key_case = KeyCase::kept, bool allow_no_value = true);
    // Keys kept as written, valueless keys allowed: every read of either file.
    static SettingsDocument case_keeping() { return SettingsDocument(KeyCase::kept, true); }
    // Keys folded to lower case, valueless keys refused: systems.conf at start-up.
    static SettingsDocument case_folding() { return SettingsDocument(KeyCase::folded, false); }

    KeyCase key_case() const { return key_case_; }
    bool allows_no_value() const { return allow_no_value_; }

    // Adds the sections and entries of `text`. On a FormatError the document is unchanged.
    // `source` names the text in error messages.
    void read_string(std::string_view text, std::string_view source = "the settings text");
    // As read_string on the file's content. A missing file adds nothing; a file that exists but
    // cannot be read is a FileError.
    void read_file(const PathLike& file);
    // The text form: "key = value", a bare "key" when valueless, an empty line after every
    // section, CR LF line ends.
    std::string write_string() const;

    std::vector<std::string> sections() const;
    bool has_section(std::string_view section) const;
    SectionView section(std::string_view section);  // MissingError when absent
    ConstSectionView section(std::string_view section) const;
    void add_section(std::string_view section);     // FormatError when present or not a name
    bool remove_section(std::string_view section);  // false when absent
    // Empties a present section in place or appends a missing one, then adds the entries.
    void replace_section(std::string_view section, const Table& table);

    bool has_option(std::string_view section, std::string_view key) const;
    Value get(std::string_view section, std::string_view key) const;
    bool get_boolean(std::string_view section, std::string_view key) const;  // ValueError
    // Adds the entry at the end of the section or replaces its value in place.
    void set(std::string_view section, std::string_view key, Value value);
    bool remove_option(std::string_view section, std::string_view key);  // false when absent

  private:
    struct Entry {
        std::string key;
        Value value;
    };
    using Entries = detail::IndexedList<Entry, &Entry::key>;
    struct Section {
        std::string name;
        Entries entries;
    };

    std::string fold(std::string_view key) const;
    Section* find(std::string_view section);
    const Section* find(std::string_view section) const;
    const Section& require(std::string_view section) const;
    Section& require(std::string_view section);
    const Entry* lookup(const Section& section, std::string_view folded_key) const;
    Value resolve(const Section& section, const Entry& entry) const;
    void check_entry(std::string_view key, const Value& value) const;
    static Entry& set_in(Entries& entries, std::string key, Value value);

    KeyCase key_case_;
    bool allow_no_value_;
    detail::IndexedList<Section, &Section::name> sections_;
    Entries defaults_;  // the DEFAULT section, shown in every section

    friend class ConstSectionView;
    friend class SectionView;
};

// True for "1", "yes", "true", "on" and false for "0", "no", "false", "off", in any letter
// case; nothing for any other text.
std::optional<bool> boolean_word(std::string_view text);

// ------------------------------------------------------------------ defaults

// Third number of a service's IPv4 address -> country code (one entry is a firm's name).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 25> MAP_COUNTRIES{{
    {"4", "SI"},   {"13", "Norvale"}, {"128", "SE"}, {"129", "NL"}, {"130", "FR"},
    {"131", "IN"}, {"132", "HR"},     {"133", "CA"}, {"134", "US"}, {"135", "BR"},
    {"136", "AT"}, {"137", "SK"},     {"138", "CI"}, {"139", "MY"}, {"140", "TH"},
    {"141", "RS"}, {"142", "ID"},     {"143", "IT"}, {"144", "FI"}, {"145", "DE"},
    {"146", "LV"}, {"147", "BE"},     {"148", "UA"}, {"149", "TZ"}, {"150", "AU"},
}};

// The vehicle-list tags of a new ovu.conf, in column order, with their shown flag.
inline constexpr std::array<std::pair<std::string_view, bool>, 37> DEFAULT_TAGS{{
    {"wim-ts", true},      {"wim-ets", true},       {"wim-trace", false},    {"wim-flags", false},
    {"wim-lane", true},    {"wim-v", true},         {"wim-naxles", true},    {"wim-cls", true},
    {"wim-cat", true},     {"wim-axgrps", true},    {"wim-gvw", true},       {"wim-acws", true},
    {"wim-whlbse", false}, {"wim-ads", true},       {"wim-T", false},        {"wim-rcs", false},
    {"wim-nstrps", false}, {"wim-sss", false},      {"wim-axconfig", false}, {"wim-prepend", false},
    {"wim-append", false}, {"wim-abws", false},     {"wim-temps", false},    {"wim-Tidx", false},
    {"wim-vol", false},    {"wim-opmodule", false}, {"wim-opapp", false},    {"wim-acf", false},
    {"wim-tzbias", false}, {"wim-admpsec", false},  {"anpr-lane", false},    {"anpr-ts", false},
    {"anpr-lp", true},     {"anpr-anpr_ip", false}, {"anpr-adr_ip", false},  {"anpr-trg_ip", false},
    {"anpr-hgp", false},
}};

// Tag -> number of values shown (one column each) for tags that carry several values.
inline constexpr std::array<std::pair<std::string_view, int>, 6> DEFAULT_MULTI{{
    {"wim-acws", 8},
    {"wim-ads", 7},
    {"wim-sss", 1},
    {"wim-abws", 8},
    {"wim-temps", 6},
    {"wim-vol", 2},
}};

// Quantity -> unit abbreviation, in the order of a new file.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> DEFAULT_UNITS{{
    {"distance", "m"},
    {"temperature", "C"},
    {"velocity", "m/s"},
    {"weight", "kN"},
}};

TagTable default_tags();
Table country_table();          // MAP_COUNTRIES as a plain table
Table camera_table();           // the default Cameras section as a plain table
TextTable default_countries();  // MAP_COUNTRIES as the main window's country table

// ------------------------------------------------------------------ the files

// Reads a case-keeping document (valueless keys allowed). A missing file gives a document
// without sections and creates nothing. A file that exists but cannot be read is a FileError;
// text that is not valid is a FormatError.
SettingsDocument read_conf();  // ovu.conf in the program folder
SettingsDocument read_conf(const PathLike& file_name);

// Writes the whole document; the old file is replaced only once the new text is complete on
// disk. A file that cannot be written (read-only, folder missing or not writable) is a
// FileError and stays as it was.
void save_conf(const SettingsDocument& conf);  // ovu.conf in the program folder
void save_conf(const SettingsDocument& conf, const PathLike& file_name);

// Appends the section Tags with one entry per tag, "on" or "off". Does not save.
// FormatError, with the document unchanged, when Tags is there already.
void add_default_tags(SettingsDocument& conf, const TagTable& all_tags);

// Writes systems.conf anew (Countries from MAP_COUNTRIES, an empty Cached) and returns the
// default country table.
TextTable reset_systems_conf();
TextTable reset_systems_conf(const PathLike& file_name);

// The shown flags of section Tags, in file order. A value that is not a boolean word hides
// its column and logs a warning; wim-ts and wim-lane are always shown and are added at the end
// when missing. MissingError without a Tags section.
TagTable tag_flags(const SettingsDocument& conf);

// ------------------------------------------------------------------ start-up

// Asks the user a Yes/No question (message, caption); true for Yes.
using AskYesNo = std::function<bool(const std::string& message, const std::string& caption)>;

// What the main window takes from ovu.conf at start-up.
struct OvuConfStart {
    bool created = false;                       // the file was missing and has been made
    std::optional<std::string> update_channel;  // entries of General that have a value
    std::optional<std::string> default_ports;
    std::optional<std::string> default_ip;
    bool camera_warning = false;  // the reset warning flags are present in General
    bool country_warning = false;
    TagTable tags;               // from Tags
    Table multi;                 // Multi's entries; empty without the section
    std::optional<Table> units;  // Units' entries when the section is there
};

// Makes ovu.conf with its defaults when missing, resets a non-default Cameras section (asking
// first when the warning flag is set) and brings a file without Tags up to date. `all_tags`
// fills a new Tags section.
OvuConfStart start_ovu_conf(const AskYesNo& ask, const TagTable& all_tags);
OvuConfStart start_ovu_conf(const AskYesNo& ask, const TagTable& all_tags,
                            const PathLike& file_name);

// Makes systems.conf when missing, offers a reset of a file without Countries or Cached, and
// resets a non-default Countries section (asking first when `country_warning`). Returns the
// country table: MAP_COUNTRIES after a reset, the file's Countries otherwise, and an empty
// table when the user declines to reset a file that lacks a section.
TextTable start_systems_conf(bool country_warning, const AskYesNo& ask);
TextTable start_systems_conf(bool country_warning, const AskYesNo& ask, const PathLike& file_name);

}  // namespace helpers::conf
