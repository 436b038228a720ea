// TOML writer of the ordered model. It keeps the order of tables and keys: a standard table
// that stands before a plain key of its parent is written as dotted keys in its place, the
// others under [headers] after the parent's keys.
#include <algorithm>
#include <cstdio>

#include "helpers/text_forms.h"
#include "vorpel_helpers/toml/document.h"

namespace vorpel_helpers::toml {

namespace {

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Written under a header of its own rather than as `key = value`.
bool is_section(const Value& value) { return value.is_table() && !value.as_table().is_inline(); }

bool is_table_array(const Value& value) {
    return value.is_array() && value.as_array().is_array_of_tables();
}

std::vector<const Entry*> ordered(const Table& table, const WriteOptions& options) {
    std::vector<const Entry*> out;
    out.reserve(table.size());
    for (const auto& entry : table) {
        out.push_back(&entry);
    }
    if (options.sort_keys) {
        std::stable_sort(out.begin(), out.end(),
                         [](const Entry* a, const Entry* b) { return a->key < b->key; });
    }
    return out;
}

std::string inline_value(const Value& value, const WriteOptions& options);

std::string inline_table(const Table& table, const WriteOptions& options) {
    if (table.empty()) {
        return "{}";
    }
    std::string out = "{ ";
    bool first = true;
    for (const Entry* entry : ordered(table, options)) {
        if (!first) {
            out += ", ";
        }
        first = false;
        out += write_key(entry->key) + " = " + inline_value(entry->value, options);
    }
    return out + " }";
}

std::string inline_value(const Value& value, const WriteOptions& options) {
    switch (value.type()) {
        case Type::String:
            return quote_basic_string(value.as_string());
        case Type::Integer:
            return std::to_string(value.as_integer());
        case Type::Float:
            return helpers::text_forms::float_repr(value.as_float());
        case Type::Boolean:
            return value.as_bool() ? "true" : "false";
        case Type::DateTime:
            return value.as_datetime().text();
        case Type::Array: {
            std::string out = "[";
            bool first = true;
            for (const auto& item : value.as_array()) {
                if (!first) {
                    out += ", ";
                }
                first = false;
                out += inline_value(item, options);
            }
            return out + "]";
        }
        case Type::Table:
            return inline_table(value.as_table(), options);
    }
    return {};
}

class Writer {
  public:
    explicit Writer(const WriteOptions& options) : options_(options) {}

    // The entries of `table` from `start` on, under the current header (or at the top).
    void body(const Table& table, const std::string& path, std::size_t start = 0) {
        const auto entries = ordered(table, options_);
        const std::size_t last_plain = last_plain_index(entries);
        std::vector<const Entry*> headed;
        for (std::size_t i = start; i < entries.size(); ++i) {
            const Entry& entry = *entries[i];
            const bool before_plain = last_plain != npos && i < last_plain;
            if (is_section(entry.value) && before_plain) {
                dotted(entry.value.as_table(), write_key(entry.key));
            } else if ((is_section(entry.value) || is_table_array(entry.value)) && !before_plain) {
                headed.push_back(&entry);
            } else {
                // Includes an array of tables before a plain key: it has no header form there.
                line(write_key(entry.key), entry.value);
            }
        }
        for (const Entry* entry : headed) {
            headed_entry(*entry, path);
        }
    }

    std::string text() && { return std::move(out_); }

  private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static std::size_t last_plain_index(const std::vector<const Entry*>& entries) {
        std::size_t last = npos;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!is_section(entries[i]->value) && !is_table_array(entries[i]->value)) {
                last = i;
            }
        }
        return last;
    }

    void headed_entry(const Entry& entry, const std::string& path) {
        const std::string sub =
            path.empty() ? write_key(entry.key) : path + "." + write_key(entry.key);
        if (entry.value.is_table()) {
            section(entry.value.as_table(), sub);
            return;
        }
        for (const auto& item : entry.value.as_array()) {
            header("[[" + sub + "]]");
            body(item.as_table(), sub);
        }
    }

    // A standard table under its [header]. When it opens with arrays of tables that stand
    // before its plain keys, those come first under their own headers and the table's header
    // follows them, which keeps both the order and the header forms.
    void section(const Table& table, const std::string& path) {
        const auto entries = ordered(table, options_);
        std::size_t first_plain = npos;
        for (std::size_t i = 0; i < entries.size() && first_plain == npos; ++i) {
            if (!is_section(entries[i]->value) && !is_table_array(entries[i]->value)) {
                first_plain = i;
            }
        }
        bool leading_table_array = false;
        for (std::size_t i = 0; i < entries.size() && i < first_plain; ++i) {
            leading_table_array = leading_table_array || is_table_array(entries[i]->value);
        }
        if (first_plain == npos || !leading_table_array) {
            header("[" + path + "]");
            body(table, path);
            return;
        }
        for (std::size_t i = 0; i < first_plain; ++i) {
            headed_entry(*entries[i], path);
        }
        header("[" + path + "]");
        body(table, path, first_plain);
    }

    void header(const std::string& text) {
        if (!out_.empty()) {
            out_ += '\n';
        }
        out_ += text + "\n";
    }

    void line(const std::string& key, const Value& value) {
        out_ += key + " = " + inline_value(value, options_) + "\n";
    }

    // A standard table in its parent's body: one `a.b.c = value` line per leaf. A table
    // without keys has no dotted form and is written as an empty inline table.
    void dotted(const Table& table, const std::string& prefix) {
        if (table.empty()) {
            out_ += prefix + " = {}\n";
            return;
        }
        for (const Entry* entry : ordered(table, options_)) {
            const std::string key = prefix + "." + write_key(entry->key);
            if (is_section(entry->value)) {
                dotted(entry->value.as_table(), key);
            } else {
                line(key, entry->value);
            }
        }
    }

    const WriteOptions& options_;
    std::string out_;
};

}  // namespace

std::string quote_basic_string(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string write_key(std::string_view key) {
    if (!key.empty() && std::all_of(key.begin(), key.end(), is_bare_key_char)) {
        return std::string(key);
    }
    return quote_basic_string(key);
}

std::string write_value(const Value& value) { return inline_value(value, WriteOptions{}); }

std::string write(const Table& doc, const WriteOptions& options) {
    Writer writer(options);
    writer.body(doc, "");
    return std::move(writer).text();
}

}  // namespace vorpel_helpers::toml
