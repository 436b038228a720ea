#pragma once
// The configuration archive: a ZIP file holding one TOML document per conf name. Reading and
// writing it, and the rules that need no window: which entry names are documents, the archive
// path of a chosen file name, the default output module of the global document and the
// configuration template. Entries are read from memory and written into memory, so no entry
// (which may hold credentials) ever lands in a temporary folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vorpel_helpers/i_conf_manager.h"

namespace helpers::conf_archive {

using vorpel_helpers::i_conf_manager::ConfSet;
using vorpel_helpers::i_conf_manager::TOMLDocument;

// Limits of an archive being read: a configuration is small, a hostile file must not take all
// memory.
inline constexpr std::uint64_t MAX_ENTRY_BYTES = 16u * 1024u * 1024u;
inline constexpr std::uint64_t MAX_TOTAL_BYTES = 64u * 1024u * 1024u;
inline constexpr std::uint64_t MAX_ENTRIES = 4096;

inline constexpr char TOML_SUFFIX[] = ".toml";
inline constexpr char ZIP_SUFFIX[] = ".zip";
inline constexpr char XML_SUFFIX[] = ".xml";

// The file is missing, unreadable, not a ZIP archive, beyond a limit, or cannot be written.
// what() is one sentence without the file name; callers name the file.
class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An entry is not valid TOML; what() names the entry, the line and the column.
class EntryError : public ArchiveError {
  public:
    using ArchiveError::ArchiveError;
};

// ------------------------------------------------------------------ names

// The suffix of a path's last component: from its last dot on, when that dot is neither the
// component's first nor its last character; empty otherwise. Case is kept.
std::string suffix(std::string_view path);

// A conf name becomes a page's module type, an entry name and an element name: one or more
// ASCII letters, digits, '_' and '-'.
bool is_conf_name(std::string_view name);
inline constexpr char CONF_NAME_RULE[] =
    "A conf name is made of the letters A to Z and a to z, digits, \"_\" and \"-\" only.";

// The conf name of an archive entry: the name up to its first "." when its last component's
// suffix is exactly ".toml" and that name is a conf name; nothing for any other entry.
std::optional<std::string> conf_name_of_entry(std::string_view entry_name);

// The archive path of a name chosen in the save dialog: itself when its suffix is exactly
// ".zip", else the name with ".zip" appended.
std::string archive_path(const std::string& chosen);

// Removes every carriage-return byte.
std::string strip_cr(std::string_view bytes);
// Every LF becomes CR LF (text without CR, as the TOML writer makes it).
std::string to_crlf(std::string_view text);

// ------------------------------------------------------------------ reading

// What a reading found: the documents in reading order (a later entry of a conf name replaces
// the earlier one in its place), the names of the entries skipped as not being documents, and
// the documents that could not be read, each with the reason in one sentence: a ".toml" entry
// or a confs child whose name is no conf name. A later save would lose those, so the user
// must hear of them.
struct ReadResult {
    ConfSet documents;
    std::vector<std::string> skipped;
    std::vector<std::pair<std::string, std::string>> refused;
};

// Reads a configuration archive held in memory. Each document is the entry's bytes without
// carriage returns, read as UTF-8 or, when they are not valid UTF-8, as Latin-1. Throws
// ArchiveError or EntryError; nothing else for any input.
ReadResult read_archive_bytes(std::string_view bytes);
// The same for a file (read whole through the capped file reader).
ReadResult read_archive(const std::filesystem::path& path);

// The documents of a confs element's children, given as (tag, text or none) pairs: each text
// parsed unchanged; a child without text is an empty document; a tag that is not a conf name
// is refused.
ReadResult read_children(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& children);

// ------------------------------------------------------------------ writing

// One archive entry: its name and its bytes.
struct Entry {
    std::string name;
    std::string bytes;
};

// The entries of a set: "<conf name>.toml" holding the document's text with CR LF line ends.
std::vector<Entry> entries_of(const ConfSet& set);
// A ZIP archive of the entries, in order, stored without compression, each with the time
// `mtime` (seconds since the epoch).
std::string archive_bytes(const std::vector<Entry>& entries, std::int64_t mtime);
// Writes the set's archive at `path`, replacing the old file only once the new one is whole.
// Throws ArchiveError, or atomic_file::WriteError when the file cannot be written.
void write_archive(const std::filesystem::path& path, const ConfSet& set);

// ------------------------------------------------------------------ default output module

inline constexpr char SAVE_TO_EXT_CAPTION[] = "Unexpected number of output modules";
// The warning shown when no single output module can be the default one.
std::string save_to_ext_message();

// Sets save_to_ext in the global document's DEFAULT when it lacks the key and the `output`
// document holds exactly one module. False when the user must be warned (none or several).
// A set without a global document needs nothing.
bool apply_save_to_ext(ConfSet& set);

// ------------------------------------------------------------------ template

// The module kind of a conf name, or nothing.
using KindOfConf = std::function<std::optional<std::string>(std::string_view conf_name)>;

// Turns a configuration set into a template in place: no GLOBAL tables; the documents of a kind
// with built-in defaults get those laid over their DEFAULT, each module table first taking the
// old DEFAULT value of every key it lacks whose value changes, so that no module's effective
// settings change; then redundant keys go. Returns the warning lines for the documents that
// get no built-in defaults (downstream excepted), two per document.
std::vector<std::string> make_template(ConfSet& set, const KindOfConf& kind_of_conf);

}  // namespace helpers::conf_archive
