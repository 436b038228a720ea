// The settings document: reading and writing the INI text form, % references, entry rules.
#include "helpers/conf.h"

#include <algorithm>
#include <unordered_set>

#include "helpers/atomic_file.h"
#include "helpers/text_forms.h"

namespace helpers::conf {

namespace {

constexpr std::string_view DEFAULT_SECTION = "DEFAULT";
// The entry being read counts as depth 1, so a chain of ten entries, each naming the next, still
// resolves and an eleventh is refused. This is also what stops a value that refers to itself.
constexpr int MAX_REFERENCE_DEPTH = 10;
// Limits of one resolved value. Depth alone does not bound the work: ten levels of values that
// each name the level below a few dozen times, as a hostile update reply can hold, would
// expand without end.
constexpr std::size_t MAX_RESOLVED_REFERENCES = 10000;
constexpr std::size_t MAX_RESOLVED_BYTES = 1024 * 1024;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, so that text must outlive the result. Input made only of
// blanks gives an empty view. CR and LF are not blanks here and stay.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool has_line_break(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Splits on LF, CR LF and CR.
std::vector<std::string_view> split_lines(std::string_view text) {
    // Empty lines are kept as empty views, so index plus one is the line number that read_string
    // reports. For example, "a\r\n\rb" gives "a", "" and "b". The views point into `text`.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair; otherwise the pair would count as two breaks and add
        // an empty line between every two lines.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text that ends with a line break adds no empty last line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A "%(name)s" reference at the start of `s`: the name and the reference's length.
std::optional<std::pair<std::string_view, std::size_t>> reference_at(std::string_view s) {
    if (!s.starts_with("%(")) return std::nullopt;
    const std::size_t close = s.find(')', 2);
    // An empty name "%()s" is no reference, and the bounds test must come before the character
    // after ")" is looked at.
    if (close == std::string_view::npos || close == 2 || close + 1 >= s.size() ||
        s[close + 1] != 's')
        return std::nullopt;
    // For "%(dir)s/x" the ")" is at 5, so the name is the 3 characters from 2, "dir", and the
    // length is 7, which includes the final "s".
    return std::pair{s.substr(2, close - 2), close + 2};
}

// A value may only hold "%%" and "%(name)s"; anything else after a % is refused.
void check_percent_signs(std::string_view key, std::string_view value) {
    // Checks the form only, not whether the named key exists; that shows up in resolve, when the
    // value is read. Each step skips a whole unit, so "50%%" passes while "50%" throws.
    for (std::size_t i = value.find('%'); i != std::string_view::npos; i = value.find('%', i)) {
        const std::string_view rest = value.substr(i);
        if (rest.starts_with("%%")) {
            // Both signs are skipped together, so "%%(a)s" is an escaped percent sign followed by
            // plain text and not a reference.
            i += 2;
        } else if (auto ref = reference_at(rest)) {
            i += ref->second;
        } else {
            throw FormatError("The value of " + in_quotes(key) + " holds a percent sign that is " +
                              "neither \"%%\" nor a reference \"%(name)s\".");
        }
    }
}

}  // namespace

std::optional<bool> boolean_word(std::string_view text) {
    // Only letter case is evened out. Blanks around the word are not removed, so " yes" is no
    // boolean word.
    const std::string w = text_forms::ascii_lower(text);
    if (w == "1" || w == "yes" || w == "true" || w == "on") return true;
    if (w == "0" || w == "no" || w == "false" || w == "off") return false;
    return std::nullopt;
}

// ---------------------------------------------------------------- lookups

SettingsDocument::SettingsDocument(KeyCase key_case, bool allow_no_value)
    : key_case_(key_case), allow_no_value_(allow_no_value) {}

// Entries are stored under the folded key, in defaults_ too, so a key must pass through here
// before it is stored, looked up or erased. Section names are not folded and must match exactly.
std::string SettingsDocument::fold(std::string_view key) const {
    return key_case_ == KeyCase::folded ? text_forms::ascii_lower(key) : std::string(key);
}

// The pointer leads into the list's own storage, so adding or removing a section can make it
// invalid. DEFAULT is kept in defaults_ and is not found here.
SettingsDocument::Section* SettingsDocument::find(std::string_view section) {
    return sections_.find(section);
}

const SettingsDocument::Section* SettingsDocument::find(std::string_view section) const {
    return sections_.find(section);
}

const SettingsDocument::Section& SettingsDocument::require(std::string_view section) const {
    if (const Section* s = find(section)) return *s;
    throw MissingError("The settings have no section " + in_quotes(section) + ".");
}

SettingsDocument::Section& SettingsDocument::require(std::string_view section) {
    if (Section* s = find(section)) return *s;
    throw MissingError("The settings have no section " + in_quotes(section) + ".");
}

// The section's own entry wins over the one in DEFAULT, even when it is valueless. The key must
// already be folded.
const SettingsDocument::Entry* SettingsDocument::lookup(const Section& section,
                                                        std::string_view folded_key) const {
    if (const Entry* e = section.entries.find(folded_key)) return e;
    return defaults_.find(folded_key);
}

// Resolves "%%" and "%(name)s" references against the same section (and DEFAULT).
Value SettingsDocument::resolve(const Section& section, const Entry& entry) const {
    // A valueless entry stays absent, and text without a percent sign needs no expansion.
    if (!entry.value || entry.value->find('%') == std::string::npos) return entry.value;
    std::string out;
    // Shared by the whole recursion, as is `out`, so both limits apply to the complete result and
    // not to each nested value.
    std::size_t references = 0;
    const auto too_large = [&] {
        throw FormatError("The value of " + in_quotes(entry.key) + " in section " +
                          in_quotes(section.name) + " grows too large through its references.");
    };
    // A std::function because the lambda calls itself. `key` names the value being expanded at
    // this level, for error messages, while `entry` remains the one the caller asked for.
    std::function<void(std::string_view, std::string_view, int)> expand =
        [&](std::string_view key, std::string_view rest, int depth) {
            if (depth > MAX_REFERENCE_DEPTH)
                throw FormatError("The value of " + in_quotes(entry.key) + " in section " +
                                  in_quotes(section.name) + " refers to itself too deeply.");
            while (!rest.empty()) {
                const std::size_t p = rest.find('%');
                const std::string_view literal = rest.substr(0, p);
                // Tested before the append, so a long literal is refused without first being
                // copied into the result.
                if (out.size() + literal.size() > MAX_RESOLVED_BYTES) too_large();
                out += literal;
                if (p == std::string_view::npos) return;
                rest.remove_prefix(p);
                if (rest.starts_with("%%")) {
                    // The sign goes straight to the output, which is not scanned again. With a =
                    // 5%% and b = %(a)s, b resolves to "5%" and not to an error.
                    out += '%';
                    rest.remove_prefix(2);
                    continue;
                }
                const auto ref = reference_at(rest);
                // Needed although check_entry tests the same form: read_string stores values
                // without that test, so a stray percent sign in a file is reported here, when the
                // value is read.
                if (!ref)
                    throw FormatError("The value of " + in_quotes(key) + " in section " +
                                      in_quotes(section.name) + " holds a percent sign that is " +
                                      "neither \"%%\" nor a reference \"%(name)s\".");
                if (++references > MAX_RESOLVED_REFERENCES) too_large();
                const std::string name = fold(ref->first);
                rest.remove_prefix(ref->second);
                // The search starts in the section being read even when the referring value comes
                // from DEFAULT. With root = /a and path = %(root)s/x in DEFAULT, a section holding
                // root = /b gets /b/x for path.
                const Entry* target = lookup(section, name);
                if (target == nullptr || !target->value)
                    throw FormatError("The value of " + in_quotes(key) + " in section " +
                                      in_quotes(section.name) + " refers to " + in_quotes(name) +
                                      ", which has no value there.");
                expand(name, *target->value, depth + 1);
            }
        };
    expand(entry.key, *entry.value, 1);
    return out;
}

// Names and values that would change the file's structure when written are refused here, so
// text from outside can never add sections or keys.
void SettingsDocument::check_entry(std::string_view key, const Value& value) const {
    // Each refused form would be read back as something else: an inner "=" or ":" would end the
    // key early, a leading "[" would open a section, "#" or ";" would make a comment, and outer
    // blanks would be trimmed away.
    if (key.empty() || trim(key) != key || has_line_break(key) ||
        key.find_first_of("=:") != std::string_view::npos || key.front() == '[' ||
        key.front() == '#' || key.front() == ';')
        throw FormatError("The settings key " + in_quotes(key) +
                          " cannot be written: a key must not be empty, start or end with a "
                          "blank, start with \"[\", \"#\" or \";\", or hold a line break, \"=\" "
                          "or \":\".");
    if (!value) {
        if (!allow_no_value_)
            throw FormatError("The settings key " + in_quotes(key) + " needs a value here.");
        return;
    }
    // Values read from continuation lines do hold LF, so such a value can be read and written out
    // but not passed back through set or replace_section.
    if (has_line_break(*value))
        throw FormatError("The value of " + in_quotes(key) + " holds a line break.");
    check_percent_signs(key, *value);
}

// The key must already be folded. A present entry keeps its place and only its value changes. The
// returned reference is good only until the list is next changed.
SettingsDocument::Entry& SettingsDocument::set_in(Entries& entries, std::string key,
                                                  Value value) {
    if (Entry* e = entries.find(key)) {
        e->value = std::move(value);
        return *e;
    }
    return entries.push_back(Entry{std::move(key), std::move(value)});
}

// ---------------------------------------------------------------- document operations

std::vector<std::string> SettingsDocument::sections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_) out.push_back(s.name);
    return out;
}

bool SettingsDocument::has_section(std::string_view section) const {
    return find(section) != nullptr;
}

// Looks the section up at once, so a missing one fails here and not at the first use of the view.
// The view keeps a pointer to this document and must not be used after it is gone.
SectionView SettingsDocument::section(std::string_view section) {
    require(section);
    return SectionView(this, std::string(section));
}

ConstSectionView SettingsDocument::section(std::string_view section) const {
    require(section);
    return ConstSectionView(this, std::string(section));
}

void SettingsDocument::add_section(std::string_view section) {
    // A "]" would end the header early on reading. DEFAULT is refused because its entries live in
    // defaults_, outside the section list.
    if (section.empty() || section == DEFAULT_SECTION || has_line_break(section) ||
        section.find(']') != std::string_view::npos)
        throw FormatError("The section name " + in_quotes(section) + " cannot be used.");
    if (find(section))
        throw FormatError("The settings already have a section " + in_quotes(section) + ".");
    sections_.push_back(Section{std::string(section), {}});
}

bool SettingsDocument::remove_section(std::string_view section) {
    return sections_.erase(section);
}

void SettingsDocument::replace_section(std::string_view section, const Table& table) {
    // Keys that are equal after folding become one entry: the first sets the position, the last
    // sets the value. In a folding document, A = 1 followed by a = 2 leaves a = 2.
    Entries entries;
    for (const auto& [key, value] : table) {
        check_entry(key, value);  // every entry checked before anything changes
        set_in(entries, fold(key), value);
    }
    // A name that add_section refuses throws here, still before the document has changed. A
    // section already present keeps its place in the order.
    if (!find(section)) add_section(section);
    require(section).entries = std::move(entries);
}

// Counts entries from DEFAULT and valueless keys as present. A missing section gives false, where
// get would throw.
bool SettingsDocument::has_option(std::string_view section, std::string_view key) const {
    const Section* s = find(section);
    return s != nullptr && lookup(*s, fold(key)) != nullptr;
}

Value SettingsDocument::get(std::string_view section, std::string_view key) const {
    const Section& s = require(section);
    const Entry* e = lookup(s, fold(key));
    if (e == nullptr)
        throw MissingError("The section " + in_quotes(section) + " has no key " + in_quotes(key) +
                           ".");
    // Resolves against the requested section even if the entry was found in DEFAULT. A valueless
    // key comes back as an absent value, so callers can tell it from a missing key, which throws.
    return resolve(s, *e);
}

bool SettingsDocument::get_boolean(std::string_view section, std::string_view key) const {
    // References are resolved first, so a value may take its boolean word from another key. A
    // valueless key ends in the ValueError below, while a missing key or section is a MissingError
    // from get.
    const Value v = get(section, key);
    if (v) {
        if (const auto b = boolean_word(*v)) return *b;
    }
    throw ValueError("The value of " + in_quotes(key) + " in section " + in_quotes(section) +
                     " is not a boolean word.");
}

void SettingsDocument::set(std::string_view section, std::string_view key, Value value) {
    // The section must exist, as set does not create one. It is looked up before the entry is
    // checked, so a missing section is the fault reported when both are wrong.
    Section& s = require(section);
    check_entry(key, value);
    set_in(s.entries, fold(key), std::move(value));
}

// Touches the section's own entries only. A key present just in DEFAULT gives false, and removing
// an own entry lets a DEFAULT entry of the same key show through again.
bool SettingsDocument::remove_option(std::string_view section, std::string_view key) {
    Section& s = require(section);
    return s.entries.erase(fold(key));
}

// ---------------------------------------------------------------- text form

void SettingsDocument::read_string(std::string_view text, std::string_view source) {
    // Throws on every call, and the parsing below relies on that: nothing after a call to it runs
    // with the bad line.
    auto fail = [&](std::size_t line_no, const std::string& what) {
        throw FormatError("The settings in " + std::string(source) + " are not valid: line " +
                          std::to_string(line_no) + " " + what + ".");
    };
    if (const std::size_t bad = text_forms::invalid_utf8_at(text); bad != std::string_view::npos) {
        const std::size_t line_no =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + bad, '\n'));
        fail(line_no, "holds a byte that is not valid UTF-8 text");
    }
    // A byte order mark left in place would become part of the first line, and a "[" after it
    // would not be seen as a section header.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    // The copy keeps what the document already holds, so the new text is merged in: known keys get
    // new values in place, new ones are appended.
    SettingsDocument work = *this;  // the document changes only when the whole text is valid
    Entries* current = nullptr;
    std::string current_name;
    // Covers this text only. A section the document already has may appear once more and is
    // merged, but twice in one text is an error.
    std::unordered_set<std::string> seen_sections;
    std::unordered_set<std::string> seen_keys;  // of the current section, in this text
    Entry* last = nullptr;               // the entry a continuation line extends
    std::size_t last_indent = 0;

    const auto lines = split_lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::size_t line_no = n + 1;
        const std::string_view line = lines[n];
        const std::string_view content = trim(line);
        // Skipped before the continuation test and without resetting `last`, so a value can go on
        // after an empty line or a comment. An indented line starting with "#" or ";" is dropped,
        // not added to the value.
        if (content.empty() || content.front() == '#' || content.front() == ';') continue;
        const std::size_t indent = line.find_first_not_of(" \t\f\v");

        // Deeper indentation than the key's line decides, whatever the line holds: below a key at
        // indent 0, a tab followed by "[x]" extends the value and opens no section. Equal or
        // lesser indentation starts anew. A tab counts as one character.
        if (last != nullptr && indent > last_indent) {
            if (!last->value) fail(line_no, "continues the valueless key " + in_quotes(last->key));
            *last->value += '\n';
            *last->value += content;
            continue;
        }
        last = nullptr;

        if (content.front() == '[') {
            // The first "]" ends the name and the rest of the line is ignored, so "[A] x" opens
            // section A.
            const std::size_t close = content.find(']');
            if (close == std::string_view::npos) fail(line_no, "opens a section without \"]\"");
            const std::string name(content.substr(1, close - 1));
            if (name.empty()) fail(line_no, "opens a section without a name");
            if (!seen_sections.insert(name).second)
                fail(line_no, "repeats the section " + in_quotes(name));
            seen_keys.clear();
            current_name = name;
            if (name == DEFAULT_SECTION) {
                current = &work.defaults_;
            } else {
                Section* section = work.find(name);
                // Appending may move the sections already stored, which would leave older pointers
                // into them dangling; `current` is therefore set again right after, and `last` is
                // already null.
                if (section == nullptr) section = &work.sections_.push_back(Section{name, {}});
                current = &section->entries;
            }
            continue;
        }

        if (current == nullptr) fail(line_no, "holds an entry before the first section header");
        // The first delimiter of either kind splits the line, so "a:b=c" is key "a" with value
        // "b=c". Without one, the whole line is the key.
        const std::size_t delim = content.find_first_of("=:");
        const std::string key = work.fold(trim(content.substr(0, delim)));
        Value value;
        // "key =" gives empty text, while a bare "key" leaves the value absent.
        if (delim != std::string_view::npos) value = std::string(trim(content.substr(delim + 1)));
        if (key.empty()) fail(line_no, "holds an entry without a key");
        if (!value && !allow_no_value_)
            fail(line_no, "holds the key " + in_quotes(key) + " without a value");
        // Keys are compared after folding, so "Name" and "name" clash in a folding document but
        // are two keys in a case-keeping one.
        if (!seen_keys.insert(key).second)
            fail(line_no,
                 "repeats the key " + in_quotes(key) + " in section " + in_quotes(current_name));
        last = &set_in(*current, key, std::move(value));
        last_indent = indent;
    }
    *this = std::move(work);
}

void SettingsDocument::read_file(const PathLike& file) {
    std::error_code ec;
    // The error_code form reports a failed check through the status instead of throwing a
    // filesystem exception past this module's own error types.
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;  // missing: no error
    if (!std::filesystem::status_known(status))  // e.g. a folder on the way that we may not enter
        throw FileError("The settings file " + file.string() +
                        " cannot be checked: " + ec.message() + ".");
    if (!std::filesystem::is_regular_file(status))
        throw FileError("The settings file " + file.string() + " exists but is not a file.");
    std::string text;
    try {
        text = atomic_file::read_file(file);
    } catch (const atomic_file::ReadError& e) {
        throw FileError("The settings file " + file.string() +
                        " exists but cannot be read: " + e.reason() + ".");
    }
    // Outside the try block, as a FormatError should reach the caller unchanged, with the path as
    // the name of the text.
    read_string(text, file.string());
}

// Writes values as stored, with references and "%%" unresolved, so reading the result back keeps
// them working.
std::string SettingsDocument::write_string() const {
    std::string out;
    auto write_section = [&](std::string_view name, const Entries& entries) {
        out += "[";
        out += name;
        out += "]\r\n";
        for (const Entry& e : entries) {
            out += e.key;
            if (e.value) {
                // Written for empty text too; without it an empty value would come back as a
                // valueless key.
                out += " = ";
                // A value read from continuation lines goes back the same way.
                for (char c : *e.value) {
                    if (c == '\n')
                        out += "\r\n\t";
                    else
                        out += c;
                }
            }
            out += "\r\n";
        }
        out += "\r\n";
    };
    // DEFAULT goes first, whatever its place in the text that was read, and is left out when it
    // has no entries. Other sections are written even when empty.
    if (!defaults_.empty()) write_section(DEFAULT_SECTION, defaults_);
    for (const Section& s : sections_) write_section(s.name, s.entries);
    return out;
}

// ---------------------------------------------------------------- section views

bool ConstSectionView::contains(std::string_view key) const { return doc_->has_option(name_, key); }

Value ConstSectionView::get(std::string_view key) const { return doc_->get(name_, key); }

// Own keys come first, then those DEFAULT keys the section does not override, so no key appears
// twice.
std::vector<std::string> ConstSectionView::keys() const {
    const auto& s = doc_->require(name_);
    std::vector<std::string> out;
    for (const auto& e : s.entries) out.push_back(e.key);
    for (const auto& e : doc_->defaults_)
        if (!s.entries.find(e.key)) out.push_back(e.key);
    return out;
}

// Resolves every value, so a single bad reference makes the whole call throw. DEFAULT entries are
// resolved against this section, as in get.
Table ConstSectionView::items() const {
    const auto& s = doc_->require(name_);
    Table out;
    for (const auto& e : s.entries) out.emplace_back(e.key, doc_->resolve(s, e));
    for (const auto& e : doc_->defaults_)
        if (!s.entries.find(e.key)) out.emplace_back(e.key, doc_->resolve(s, e));
    return out;
}

// Compares resolved values and includes entries shown from DEFAULT. Keys are compared exactly, so
// a table checked against a folding document needs lower-case keys. An absent value does not equal
// empty text.
bool ConstSectionView::equals(const Table& table) const {
    const Table mine = items();
    if (mine.size() != table.size()) return false;
    return std::all_of(table.begin(), table.end(), [&](const auto& entry) {
        return std::find(mine.begin(), mine.end(), entry) != mine.end();
    });
}

void SectionView::set(std::string_view key, Value value) {
    mutable_doc_->set(name_, key, std::move(value));
}

// A key that comes only from DEFAULT throws here, even though contains reports it as present.
void SectionView::erase(std::string_view key) {
    if (!mutable_doc_->remove_option(name_, key))
        throw MissingError("The section " + in_quotes(name_) + " has no key " + in_quotes(key) +
                           ".");
}

// The section itself stays in the document, and DEFAULT entries still show in it afterwards.
void SectionView::clear() { mutable_doc_->require(name_).entries.clear(); }

}  // namespace helpers::conf
