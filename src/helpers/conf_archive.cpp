/*
 * Converts between a set of named TOML documents and a ZIP archive held in memory, and adjusts
 * such sets before saving or for use as templates. Reading checks sizes and entry names before it
 * decodes an entry, and one unreadable or malformed document throws away the whole result. Writing
 * turns the set into entries, lets libzip build the archive in a memory buffer and hands the
 * finished bytes to a single file replacement. Small owner types release the libzip handles when
 * an exception cuts a step short.
 */
#include "helpers/conf_archive.h"

#include <zip.h>

#include <chrono>
#include <memory>

#include "helpers/atomic_file.h"
#include "vorpel_helpers/toml/document.h"

namespace helpers::conf_archive {

namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;

namespace {

// ------------------------------------------------------------------ libzip ownership

struct ZipDiscard {
    // Discarding frees the handle without writing anything, which suits both archives opened for
    // reading and half-built ones abandoned by an exception. After a successful zip_close the
    // handle is already freed, so the owner has to release it instead.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

struct SourceFree {
    // Drops one reference, not necessarily the source itself: libzip counts references, and
    // archive_bytes relies on this to keep its buffer beyond zip_close.
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// Holds the error of libzip calls made before there is an archive to ask. Copying is deleted
// because two copies would both free the same message storage.
class ZipError {
  public:
    ZipError() { zip_error_init(&error_); }
    ~ZipError() { zip_error_fini(&error_); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    zip_error_t* get() { return &error_; }
    std::string text() { return zip_error_strerror(&error_); }

  private:
    zip_error_t error_;
};

// Copies the message into a string while the archive is still alive; libzip owns the original
// text, which goes when the archive is discarded.
std::string archive_text(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

// ------------------------------------------------------------------ reading

namespace {

std::string refused_name_reason(std::string_view name) {
    // Without a dot, find gives npos and substr takes the whole name. For the entry "my conf.toml"
    // the quoted part is "my conf".
    const std::string conf_name(name.substr(0, name.find('.')));
    return "The document was not read: \"" + conf_name + "\" is no conf name. " + CONF_NAME_RULE;
}

}  // namespace

// The source borrows the bytes (the 0 passed as its free flag), so the memory behind `bytes` must
// outlive the returned archive.
ZipPtr open_from_memory(std::string_view bytes) {
    ZipError error;
    SourcePtr source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
    if (!source) throw ArchiveError("The archive cannot be opened: " + error.text() + ".");
    // libzip takes the source over only when this call succeeds. On failure SourcePtr still owns
    // it and frees it while the exception unwinds.
    zip_t* archive = zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get());
    if (archive == nullptr)
        throw ArchiveError("The file is not a ZIP archive (" + error.text() + ").");
    source.release();  // the archive owns it now
    return ZipPtr(archive);
}

// The bytes of one entry, never more than the limits allow.
std::string read_entry(zip_t* archive, zip_uint64_t index, const std::string& name,
                       std::uint64_t& total) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw ArchiveError("Entry " + name + " cannot be read: " + archive_text(archive) + ".");
    // A declared size beyond a limit is refused before anything is unpacked. The entry limit is
    // tested first, so the sum cannot overflow. With 60 MiB already read, an entry of 5 MiB fails
    // on the 64 MiB total although it is below the 16 MiB entry limit.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 &&
        (stat.size > MAX_ENTRY_BYTES || total + stat.size > MAX_TOTAL_BYTES))
        throw ArchiveError("Entry " + name + " is larger than a configuration can be.");
    ZipFilePtr file(zip_fopen_index(archive, index, 0));
    if (!file)
        throw ArchiveError("Entry " + name + " cannot be read: " + archive_text(archive) + ".");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0)
            throw ArchiveError("Entry " + name + " cannot be read: " +
                               zip_error_strerror(zip_file_get_error(file.get())) + ".");
        if (got == 0) break;
        // The check comes after the append, so memory can pass a limit by at most one buffer,
        // 65536 bytes, before the throw.
        bytes.append(buffer, static_cast<std::size_t>(got));
        // The stored size may lie; the bytes actually read are what counts.
        if (bytes.size() > MAX_ENTRY_BYTES || total + bytes.size() > MAX_TOTAL_BYTES)
            throw ArchiveError("Entry " + name + " is larger than a configuration can be.");
    }
    // The running total belongs to the caller and grows only after an entry is read to its end; it
    // counts the raw bytes, before carriage returns are removed.
    total += bytes.size();
    return bytes;
}

TOMLDocument parse_entry(const std::string& entry_name, std::string_view text) {
    try {
        // Only parse errors are turned into EntryError here; any other exception passes through
        // unchanged.
        return icm::deserialize_conf(text);
    } catch (const toml::ParseError& error) {
        std::string message = "Entry " + entry_name + " is not valid TOML: " + error.description();
        // The position is added only when the parser reports a line above 0. The closing full stop
        // is added last, so it follows the bracket.
        if (error.line() > 0)
            message += " (line " + std::to_string(error.line()) + ", column " +
                       std::to_string(error.column()) + ")";
        throw EntryError(message + ".");
    }
}

// A later document of a conf name takes the earlier one's place.
void store(ConfSet& set, const std::string& conf_name, TOMLDocument document) {
    // A linear search keeps the set in reading order: reading a, b, a gives a, b, with a holding
    // the later document.
    for (auto& [name, held] : set) {
        if (name == conf_name) {
            held = std::move(document);
            return;
        }
    }
    set.emplace_back(conf_name, std::move(document));
}

// ------------------------------------------------------------------ template

void add_lost_defaults(TOMLDocument& doc, const toml::Table& old_default,
                       const toml::Table& new_default) {
    // Only the module tables are extended here, never the top level of the document, because the
    // caller passes a reference to the DEFAULT table inside this same document.
    for (const auto& module_name : icm::get_sections(doc)) {
        toml::Value& module = doc.at(module_name);
        if (!module.is_table()) continue;
        for (const auto& [key, value] : old_default) {
            // A module that lacks a key has been using the old default. With port = 1 in the old
            // DEFAULT and port = 2 in the new, such a module gets its own port = 1; if both are
            // equal nothing is added. The null case covers a key dropped from the new default,
            // which the merge in make_template does not produce.
            const toml::Value* now = new_default.find(key);
            if (!module.as_table().contains(key) && (now == nullptr || !(*now == value)))
                module.as_table().append(key, value);
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ names

std::string suffix(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // Cutting at the last slash first keeps a dot in a folder name from counting: "a.zip/b" has no
    // suffix.
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    // So ".toml" and "x." have no suffix, and read_archive_bytes lists an entry named just ".toml"
    // as skipped, not as refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) return {};
    return std::string(last.substr(dot));
}

bool is_conf_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        // Explicit ranges keep the test independent of the locale, and bytes outside ASCII fail it
        // whether char is signed or not.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> conf_name_of_entry(std::string_view entry_name) {
    if (suffix(entry_name) != TOML_SUFFIX) return std::nullopt;
    // The name ends at the first dot while the suffix starts at the last, so "output.toml" and
    // "output.old.toml" both give "output", and the later of the two wins in store.
    const std::string name(entry_name.substr(0, entry_name.find('.')));
    if (!is_conf_name(name)) return std::nullopt;
    return name;
}

std::string archive_path(const std::string& chosen) {
    // The comparison is case-sensitive: "a.zip" stays as it is, while "a.ZIP" becomes "a.ZIP.zip"
    // and "a.2" becomes "a.2.zip".
    return suffix(chosen) == ZIP_SUFFIX ? chosen : chosen + ZIP_SUFFIX;
}

// Undoes to_crlf on reading, but also drops a carriage return that stands alone.
std::string strip_cr(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        if (c != '\r') out.push_back(c);
    return out;
}

std::string to_crlf(std::string_view text) {
    std::string out;
    // The extra sixteenth is only a guess at the number of line ends; the string still grows when
    // there are more.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // An existing carriage return is not looked for, so text that already has CR LF would come
        // out as CR CR LF.
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// ------------------------------------------------------------------ reading

ReadResult read_archive_bytes(std::string_view bytes) {
    // This limits the packed size before libzip sees the data; read_entry applies the same limit
    // again to the unpacked bytes.
    if (bytes.size() > MAX_TOTAL_BYTES)
        throw ArchiveError("The archive is larger than a configuration can be.");
    ZipPtr archive = open_from_memory(bytes);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) throw ArchiveError("The archive's entries cannot be listed.");
    if (static_cast<std::uint64_t>(count) > MAX_ENTRIES)
        throw ArchiveError("The archive holds more entries than a configuration can.");
    ReadResult result;
    // Shared by all read_entry calls of this archive, so many entries of allowed size still cannot
    // exceed the total together. Skipped and refused entries are never unpacked and do not count.
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(archive.get(), i, 0);
        if (raw == nullptr)
            throw ArchiveError("An entry name cannot be read: " + archive_text(archive.get()) +
                               ".");
        const std::string name(raw);
        const auto conf_name = conf_name_of_entry(name);
        if (!conf_name) {
            // Only a document with an unusable name is reported with a reason; other entries, such
            // as "readme.txt", are merely listed.
            if (suffix(name) == TOML_SUFFIX)
                result.refused.emplace_back(name, refused_name_reason(name));
            else
                result.skipped.push_back(name);
            continue;
        }
        const std::string text = strip_cr(read_entry(archive.get(), i, name, total));
        store(result.documents, *conf_name, parse_entry(name, text));
    }
    return result;
}

ReadResult read_archive(const std::filesystem::path& path) {
    std::string bytes;
    try {
        // The cap lets an oversized file fail in the reader. Its ReadError becomes an
        // ArchiveError, so callers have one error family to handle for file and content.
        bytes = atomic_file::read_file(path, MAX_TOTAL_BYTES);
    } catch (const atomic_file::ReadError& error) {
        throw ArchiveError("The file cannot be read: " + error.reason() + ".");
    }
    return read_archive_bytes(bytes);
}

ReadResult read_children(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& children) {
    ReadResult result;
    for (const auto& [tag, text] : children) {
        if (!is_conf_name(tag)) {
            result.refused.emplace_back(tag, refused_name_reason(tag));
            continue;
        }
        // A missing text is parsed as an empty string. Unlike archive entries, the text keeps its
        // carriage returns.
        store(result.documents, tag,
              parse_entry(tag, text ? std::string_view(*text) : std::string_view()));
    }
    return result;
}

// ------------------------------------------------------------------ writing

std::vector<Entry> entries_of(const ConfSet& set) {
    std::vector<Entry> entries;
    entries.reserve(set.size());
    // The order of the set becomes the order of the entries, and so the reading order when the
    // archive is loaded again.
    for (const auto& [conf_name, document] : set)
        entries.push_back({conf_name + TOML_SUFFIX, to_crlf(icm::serialize_conf(document))});
    return entries;
}

std::string archive_bytes(const std::vector<Entry>& entries, std::int64_t mtime) {
    // libzip writes nothing at all for an archive without entries; an empty ZIP is its end
    // record alone, which every reader (ours included) takes as no entries.
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    ZipError error;
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, error.get()));
    if (!buffer) throw ArchiveError("The archive cannot be made: " + error.text() + ".");
    zip_source_keep(buffer.get());  // outlives the archive, which only borrows it
    ZipPtr archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, error.get()));
    if (!archive) {
        // Two references exist at this point, the created one and the kept one. This call drops
        // the second, and SourcePtr drops the first during unwinding.
        zip_source_free(buffer.get());  // the reference the archive did not take
        throw ArchiveError("The archive cannot be made: " + error.text() + ".");
    }
    for (const auto& entry : entries) {
        // The bytes are borrowed, not copied, and libzip reads them only in zip_close, so
        // `entries` must stay unchanged and alive until then.
        zip_source_t* data =
            zip_source_buffer(archive.get(), entry.bytes.data(), entry.bytes.size(), 0);
        if (data == nullptr) throw ArchiveError("Entry " + entry.name + " cannot be added.");
        // Without the overwrite flag a name that is already in the archive makes this fail, so
        // entry names must be unique.
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes the data source only on success; after a failure it is still ours
            // to free.
            zip_source_free(data);
            throw ArchiveError("Entry " + entry.name +
                               " cannot be added: " + archive_text(archive.get()) + ".");
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive.get(), at, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(archive.get(), at, static_cast<time_t>(mtime), 0) != 0)
            throw ArchiveError("Entry " + entry.name +
                               " cannot be added: " + archive_text(archive.get()) + ".");
    }
    // The archive is actually written here. If that fails the handle stays valid, so its error can
    // be read and ZipPtr discards it.
    if (zip_close(archive.get()) != 0)
        throw ArchiveError("The archive cannot be made: " + archive_text(archive.get()) + ".");
    archive.release();  // closed

    // Closing dropped the archive's own reference; the kept one still holds the finished bytes,
    // which are now read back.
    zip_source_t* source = buffer.get();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_open(source) != 0)
        throw ArchiveError("The archive made cannot be read back from memory.");
    std::string bytes;
    if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0)
        bytes.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t got = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (got < 0 || static_cast<std::size_t>(got) != bytes.size())
        throw ArchiveError("The archive made cannot be read back from memory.");
    return bytes;
}

void write_archive(const std::filesystem::path& path, const ConfSet& set) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The complete archive is built before replace_file is called, so an error while serializing
    // or packing leaves the old file untouched.
    atomic_file::replace_file(path, archive_bytes(entries_of(set), static_cast<std::int64_t>(now)));
}

// ------------------------------------------------------------------ default output module

std::string save_to_ext_message() {
    return std::string("Save with exactly one output module or add key ") + "\"save_to_ext\"" +
           " with the name of the default output module to " + "global.toml";
}

bool apply_save_to_ext(ConfSet& set) {
    TOMLDocument* global = nullptr;
    const TOMLDocument* output = nullptr;
    // These pointers refer into the set, which gains and loses no documents below, so they stay
    // valid.
    for (auto& [name, document] : set) {
        if (name == icm::CONF_GLOBAL) global = &document;
        if (name == icm::MOD_OUT) output = &document;
    }
    if (global == nullptr) return true;
    toml::Value* section = global->find(icm::SEC_DEFAULT);
    // A missing DEFAULT is added as an empty table here, even when the function then returns
    // false.
    if (section == nullptr) section = &global->append(icm::SEC_DEFAULT, toml::Table());
    if (!section->is_table())
        throw std::runtime_error("The global document's DEFAULT is not a table.");
    toml::Table& defaults = section->as_table();
    // Any existing value is accepted, without checking that it names a module of the output
    // document.
    if (defaults.contains("save_to_ext")) return true;
    // No output document counts as no modules, which leads to the same warning as an empty one or
    // one with several.
    const auto modules = output ? icm::get_sections(*output) : std::vector<std::string>{};
    if (modules.size() != 1) return false;
    defaults.set("save_to_ext", toml::Value(modules.front()));
    return true;
}

// ------------------------------------------------------------------ template

std::vector<std::string> make_template(ConfSet& set, const KindOfConf& kind_of_conf) {
    std::vector<std::string> warnings;
    for (auto& [conf_name, doc] : set) {
        // This applies to every document, including those that get no built-in defaults below. It
        // comes before the lookup of DEFAULT, so the pointer found there is not affected by the
        // removal.
        doc.erase(icm::SEC_GLOBAL);
        const auto kind = kind_of_conf(conf_name);
        const toml::Value* builtin = kind ? icm::defaults().find(*kind) : nullptr;
        toml::Value* old_default = doc.find(icm::SEC_DEFAULT);
        // A document is left with its own DEFAULT when its kind is unknown, its kind has no
        // built-in table, or it has no DEFAULT table to lay them over.
        if (builtin == nullptr || old_default == nullptr || !old_default->is_table()) {
            if (conf_name != icm::CONF_DOWNSTREAM) {
                warnings.push_back("Key " + conf_name +
                                   " not found in defaults. Defaults not set for the file.");
                warnings.push_back("Built-in defaults:\n" + toml::write(icm::defaults()));
            }
            continue;
        }
        // Starts from the old DEFAULT so that keys unknown to the built-in table survive. Old a =
        // 1, b = 5 with built-in a = 2 gives a = 2, b = 5, and a module without a then receives a
        // = 1.
        toml::Table merged = old_default->as_table();
        for (const auto& [key, value] : builtin->as_table()) merged.set(key, value);
        // This must run before the new table is moved in, since it needs the old values for
        // comparison. Redundant keys are removed last, when DEFAULT has its final content.
        add_lost_defaults(doc, old_default->as_table(), merged);
        old_default->as_table() = std::move(merged);
        icm::remove_redundant_keys(doc);
    }
    return warnings;
}

}  // namespace helpers::conf_archive
