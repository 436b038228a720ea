// Parsing with toml++ into the ordered model. toml++ keeps tables as sorted maps, so the order
// of every table is recovered from the source positions of its keys.
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "vorpel_helpers/toml/document.h"

namespace vorpel_helpers::toml {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

ParseError::Kind classify(std::string_view description) {
    if (contains(description, "cannot redefine existing") ||
        contains(description, "into existing inline table")) {
        return ParseError::Kind::DuplicateKey;
    }
    if (contains(description, "end-of-file") || contains(description, "saw EOF")) {
        return ParseError::Kind::UnexpectedEnd;
    }
    if (contains(description, "saw '") || contains(description, "unexpected control character") ||
        contains(description, "could not determine value type")) {
        return ParseError::Kind::UnexpectedCharacter;
    }
    return ParseError::Kind::Other;
}

std::string two(unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", value % 100);
    return buf;
}

std::string date_text(const ::toml::date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-", static_cast<unsigned>(d.year) % 10000);
    return buf + two(d.month) + "-" + two(d.day);
}

std::string time_text(const ::toml::time& t) {
    std::string out = two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
    if (t.nanosecond != 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(t.nanosecond));
        std::string frac(buf);
        while (!frac.empty() && frac.back() == '0') {
            frac.pop_back();
        }
        out += "." + frac;
    }
    return out;
}

std::string offset_text(const ::toml::time_offset& o) {
    if (o.minutes == 0) {
        return "Z";
    }
    const int minutes = o.minutes < 0 ? -o.minutes : o.minutes;
    return (o.minutes < 0 ? "-" : "+") + two(static_cast<unsigned>(minutes / 60)) + ":" +
           two(static_cast<unsigned>(minutes % 60));
}

// ---------------------------------------------------------------- nesting limits

// Our model, its writer, its equality and its destructor recurse once per level of tables and
// arrays, and so does toml++ while it builds and frees its tree, so nesting is bounded. A table
// or array under a top-level key is at level 1; each key part or array item below adds one,
// whether the text nests it by a header, a dotted key, braces or brackets: the writer may put a
// table in another of these forms than the text it was read from, and that must read back.
constexpr std::size_t max_nesting = 512;

// The writer puts every table inside an array or an inline table in braces, while toml++ reads
// no more than TOML_MAX_NESTED_VALUES values nested in braces and brackets after one `key =`
// (dotted keys it does not count). So within one value, the tables its dotted keys make
// included, tables and arrays nest one level less than that: a scalar in the deepest is the
// last value toml++ reads. An array of tables counts as a value too: the writer puts it
// inline when that is the only way to keep its place among its parent's keys.
constexpr std::size_t max_value_nesting = TOML_MAX_NESTED_VALUES - 1;

ParseError nested_too_deep(std::size_t line, std::size_t column) {
    return ParseError(
        ParseError::Kind::Other,
        "Tables or arrays are nested deeper than " + std::to_string(max_nesting) + " levels.", line,
        column);
}

ParseError nested_too_deep_in_value(std::size_t line, std::size_t column) {
    return ParseError(ParseError::Kind::Other,
                      "Tables or arrays are nested deeper than " +
                          std::to_string(max_value_nesting) + " levels within one value.",
                      line, column);
}

// Levels of a table or array in the document and within the value around it (0: in none).
struct Depth {
    std::size_t level = 0;
    std::size_t value_level = 0;

    // The depth of `node`, a table or array inside the one of this depth; `opens_value` when
    // it is an array or an inline table.
    Depth below(const ::toml::node& node, bool opens_value) const {
        const Depth out{level + 1, value_level > 0 || opens_value ? value_level + 1 : 0};
        const auto& at = node.source().begin;
        if (out.level > max_nesting) {
            throw nested_too_deep(at.line, at.column);
        }
        if (out.value_level > max_value_nesting) {
            throw nested_too_deep_in_value(at.line, at.column);
        }
        return out;
    }
};

}  // namespace

// Gives the private constructor of DateTime to the conversion below.
struct DateTimeAccess {
    static DateTime make(DateTime::Kind kind, std::string text) {
        return DateTime(kind, std::move(text));
    }
};

namespace {

// `in_value`: the node is part of a value written on one line (inside an inline table or an
// array that is not an array of tables). toml++ marks tables made by dotted keys there as
// standard tables; in our model everything inside an inline value is inline.
Value convert(const ::toml::node& node, bool in_value, Depth parent);

bool is_table_array(const ::toml::array& array) {
    return !array.empty() && std::all_of(array.begin(), array.end(), [](const ::toml::node& n) {
        return n.is_table() && !n.as_table()->is_inline();
    });
}

// `depth`: of the table itself.
Table convert_table(const ::toml::table& source, bool in_value, Depth depth) {
    in_value = in_value || source.is_inline();
    std::vector<std::pair<const ::toml::key*, const ::toml::node*>> items;
    items.reserve(source.size());
    for (const auto& [key, node] : source) {
        items.emplace_back(&key, &node);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        const auto& pa = a.first->source().begin;
        const auto& pb = b.first->source().begin;
        return std::tie(pa.line, pa.column) < std::tie(pb.line, pb.column);
    });
    Table out(in_value);
    for (const auto& [key, node] : items) {
        out.append(std::string(key->str()), convert(*node, in_value, depth));
    }
    return out;
}

Value convert(const ::toml::node& node, bool in_value, Depth parent) {
    switch (node.type()) {
        case ::toml::node_type::table: {
            const auto& table = *node.as_table();
            return Value(convert_table(table, in_value, parent.below(node, table.is_inline())));
        }
        case ::toml::node_type::array: {
            const auto& array = *node.as_array();
            const Depth depth = parent.below(node, true);
            const bool inner = in_value || !is_table_array(array);
            Array out;
            for (const auto& item : array) {
                out.push_back(convert(item, inner, depth));
            }
            return Value(std::move(out));
        }
        case ::toml::node_type::string:
            return Value(node.as_string()->get());
        case ::toml::node_type::integer:
            return Value(node.as_integer()->get());
        case ::toml::node_type::floating_point:
            return Value(node.as_floating_point()->get());
        case ::toml::node_type::boolean:
            return Value(node.as_boolean()->get());
        case ::toml::node_type::date:
            return Value(
                DateTimeAccess::make(DateTime::Kind::LocalDate, date_text(node.as_date()->get())));
        case ::toml::node_type::time:
            return Value(
                DateTimeAccess::make(DateTime::Kind::LocalTime, time_text(node.as_time()->get())));
        case ::toml::node_type::date_time: {
            const auto& dt = node.as_date_time()->get();
            std::string text = date_text(dt.date) + "T" + time_text(dt.time);
            if (dt.offset) {
                return Value(DateTimeAccess::make(DateTime::Kind::OffsetDateTime,
                                                  text + offset_text(*dt.offset)));
            }
            return Value(DateTimeAccess::make(DateTime::Kind::LocalDateTime, std::move(text)));
        }
        case ::toml::node_type::none:
            break;
    }
    throw ParseError(ParseError::Kind::Other, "Unsupported TOML value.");
}

// ---------------------------------------------------------------- nesting scan

// toml++ bounds only the nesting of values, not the length of dotted keys: a header of some ten
// thousand dotted parts overflows the stack while it builds or frees its tree. So the text is
// scanned for the levels of its tables and arrays before toml++ reads it. The scan counts them
// as the model does, except that a [header] below an array of tables has one level more per
// such array than the scan can tell (the conversion counts those); so it never counts more
// than the document holds, and what the writer writes of a document within the limit passes.
class NestingScan {
  public:
    explicit NestingScan(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;  // a byte-order mark, which toml++ skips too
        }
    }

    // Throws ParseError at the first table or array beyond `max_nesting`.
    void check() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++pos_;
                if (open_.empty()) {
                    line_start_ = expect_key_ = true;
                    chain_ = 0;
                }
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                skip_comment();
            } else {
                if (c == '[' && open_.empty() && line_start_) {
                    header();
                } else if (expect_key_) {
                    key_token(c);
                } else {
                    value_token(c);
                }
                line_start_ = false;
            }
        }
    }

  private:
    struct Open {
        bool array;         // else an inline table
        std::size_t level;  // of the array or table itself
    };

    // The level of the table or array that holds the keys or items being read.
    std::size_t context() const { return open_.empty() ? header_ : open_.back().level; }

    // At a line start or in an inline table: key parts up to "=".
    void key_token(char c) {
        if (c == '.') {
            ++pos_;
            dotted_ = true;
        } else if (c == '=') {
            ++pos_;
            value_level_ = context() + chain_;
            expect_key_ = false;
            chain_ = 0;
        } else if (c == '}' || c == ']' || c == '[' || c == '{' || c == ',') {
            value_token(c);  // a closing "}" of an empty inline table; the rest are faults
        } else {
            skip_part(true);
            chain_ = dotted_ ? chain_ + 1 : 1;
            dotted_ = false;
            // Every part before the last one names a table.
            require(context() + chain_ - 1);
        }
    }

    // After "=" or in an array: a value, which nests only by brackets and braces.
    void value_token(char c) {
        if (c == '[' || c == '{') {
            // An item of an array is one level below it; the value of a key is at its level.
            const std::size_t level =
                !open_.empty() && open_.back().array ? open_.back().level + 1 : value_level_;
            require(level);
            ++pos_;
            open_.push_back(Open{c == '[', level});
            expect_key_ = c == '{';
            chain_ = 0;
            dotted_ = false;
        } else if (c == ']' || c == '}') {
            ++pos_;
            if (!open_.empty()) {
                open_.pop_back();
            }
            expect_key_ = false;
        } else if (c == ',') {
            ++pos_;
            expect_key_ = !open_.empty() && !open_.back().array;
            chain_ = 0;
            dotted_ = false;
        } else {
            skip_part(false);
        }
    }

    // [a.b.c] or [[a.b.c]]: the table whose body follows is at the level of its last part, an
    // item of an array of tables one below.
    void header() {
        ++pos_;
        const bool table_array = pos_ < text_.size() && text_[pos_] == '[';
        chain_ = 0;
        dotted_ = false;
        while (pos_ < text_.size() && text_[pos_] != ']' && text_[pos_] != '\n') {
            const char c = text_[pos_];
            if (c == '[' || c == ' ' || c == '\t') {
                ++pos_;
            } else if (c == '.') {
                ++pos_;
                dotted_ = true;
            } else {
                skip_part(true);
                chain_ = dotted_ ? chain_ + 1 : 1;
                dotted_ = false;
            }
        }
        while (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
        }
        header_ = chain_ + (table_array ? 1 : 0);
        require(header_);
        chain_ = 0;
        dotted_ = false;
        expect_key_ = true;
    }

    void require(std::size_t level) const {
        if (level <= max_nesting) {
            return;
        }
        // The position as toml++ gives it: lines and columns counted from 1, columns in
        // characters.
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text_[i]);
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else if ((byte & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw nested_too_deep(line, column);
    }

    // A quoted string, or a run of anything that cannot start one of the constructs above (a
    // key part ends at a dot, a value does not: 1.5 is one value).
    void skip_part(bool key) {
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            skip_string(c);
            return;
        }
        const std::string_view stops = key ? " \t\r\n#[]{}=,.\"'" : " \t\r\n#[]{}=,\"'";
        const std::size_t start = pos_;
        while (pos_ < text_.size() && stops.find(text_[pos_]) == std::string_view::npos) {
            ++pos_;
        }
        if (pos_ == start) {
            ++pos_;  // a stray character; toml++ will name the fault
        }
    }

    void skip_comment() {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            ++pos_;
        }
    }

    // Skips a basic or literal string, single- or multi-line, with its quotes.
    void skip_string(char quote) {
        const bool basic = quote == '"';
        const std::string triple(3, quote);
        if (text_.substr(pos_, 3) == triple) {
            pos_ += 3;
            while (pos_ < text_.size() && text_.substr(pos_, 3) != triple) {
                pos_ += (basic && text_[pos_] == '\\') ? 2 : 1;
            }
            pos_ += 3;
            // A closing run may hold up to two more quotes that belong to the text.
            for (int extra = 0; extra < 2 && pos_ < text_.size() && text_[pos_] == quote; ++extra) {
                ++pos_;
            }
            return;
        }
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') {
            pos_ += (basic && text_[pos_] == '\\') ? 2 : 1;
        }
        if (pos_ < text_.size() && text_[pos_] == quote) {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool line_start_ = true;
    bool expect_key_ = true;       // key parts come next, not a value
    bool dotted_ = false;          // a dot came after the last key part
    std::size_t chain_ = 0;        // parts of the key being read
    std::size_t header_ = 0;       // level of the table of the current [header]
    std::size_t value_level_ = 0;  // level of the value after the last "="
    std::vector<Open> open_;       // the arrays and inline tables around the current position
};

ParseError convert_error(const ::toml::parse_error& err) {
    const auto& begin = err.source().begin;
    if (contains(err.description(), "exceeded maximum nested value depth")) {
        // One value deeper than the writer could put back in braces and brackets.
        return nested_too_deep_in_value(begin.line, begin.column);
    }
    return ParseError(classify(err.description()), std::string(err.description()), begin.line,
                      begin.column);
}

}  // namespace

Document parse(std::string_view text) {
    NestingScan(text).check();
    try {
        const ::toml::table root = ::toml::parse(text);
        return Document(convert_table(root, false, Depth{}));
    } catch (const ::toml::parse_error& err) {
        throw convert_error(err);
    }
}

DateTime DateTime::parse(std::string_view text) {
    Document doc;
    try {
        doc = toml::parse("v = " + std::string(text));
    } catch (const ParseError&) {
        throw ParseError(ParseError::Kind::Other,
                         "\"" + std::string(text) + "\" is not a date or time.");
    }
    const Value* v = doc.find("v");
    if (doc.size() != 1 || v == nullptr || !v->is_datetime()) {
        throw ParseError(ParseError::Kind::Other,
                         "\"" + std::string(text) + "\" is not a date or time.");
    }
    return v->as_datetime();
}

}  // namespace vorpel_helpers::toml
