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

ParseError convert_error(const ::toml::parse_error& err) {
    const auto& begin = err.source().begin;
    return ParseError(classify(err.description()), std::string(err.description()), begin.line,
                      begin.column);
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
Value convert(const ::toml::node& node, bool in_value);

bool is_table_array(const ::toml::array& array) {
    return !array.empty() && std::all_of(array.begin(), array.end(), [](const ::toml::node& n) {
        return n.is_table() && !n.as_table()->is_inline();
    });
}

Table convert_table(const ::toml::table& source, bool in_value) {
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
        out.append(std::string(key->str()), convert(*node, in_value));
    }
    return out;
}

Value convert(const ::toml::node& node, bool in_value) {
    switch (node.type()) {
        case ::toml::node_type::table:
            return Value(convert_table(*node.as_table(), in_value));
        case ::toml::node_type::array: {
            const auto& array = *node.as_array();
            const bool inner = in_value || !is_table_array(array);
            Array out;
            for (const auto& item : array) {
                out.push_back(convert(item, inner));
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

// ---------------------------------------------------------------- nesting guard

// toml++ builds, converts and frees nested tables and arrays recursively, and it bounds only the
// nesting of values, not the length of dotted keys: a header of some ten thousand dotted parts
// overflows the stack. So the nesting a text can reach is estimated
// beforehand, generously (every dotted part of a key counts a level, a value in brackets or
// braces one more), and a text beyond any real document is refused.
constexpr std::size_t max_nesting = 512;

class NestingScan {
  public:
    explicit NestingScan(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;  // a byte-order mark, which toml++ skips too
        }
    }

    // False when some value may lie deeper than `max_nesting`.
    bool within_limit() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++pos_;
                if (open_.empty()) {
                    chain_ = key_chain_ = 0;
                    line_start_ = true;
                }
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
                continue;
            }
            if (c == '#') {
                skip_comment();
                continue;
            }
            if (c == '[' && open_.empty() && line_start_) {
                header();
            } else if (c == '[' || c == '{') {
                ++pos_;
                open_.push_back(key_chain_ + 1);
                nested_ += open_.back();
                chain_ = key_chain_ = 0;
            } else if (c == ']' || c == '}') {
                ++pos_;
                if (!open_.empty()) {
                    nested_ -= open_.back();
                    open_.pop_back();
                }
                chain_ = key_chain_ = 0;
            } else if (c == '=') {
                ++pos_;
                key_chain_ = chain_;
                chain_ = 0;
            } else if (c == ',') {
                ++pos_;
                chain_ = key_chain_ = 0;
            } else if (c == '.') {
                ++pos_;
                dotted_ = true;
            } else {
                part();
            }
            line_start_ = false;
            if (header_ + nested_ + std::max(chain_, key_chain_) > max_nesting) {
                return false;
            }
        }
        return true;
    }

  private:
    // A key part or a value token: a quoted string or a run of anything else that cannot
    // start one of the constructs above. Parts joined by dots lengthen the chain.
    void part() {
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            skip_string(c);
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   std::string_view(" \t\r\n#[]{}=,.\"'").find(text_[pos_]) ==
                       std::string_view::npos) {
                ++pos_;
            }
            if (pos_ == start) {
                ++pos_;  // a stray character in a header; toml++ will name the fault
            }
        }
        chain_ = dotted_ ? chain_ + 1 : 1;
        dotted_ = false;
    }

    // [a.b.c] or [[a.b.c]]: the chain inside is the depth of the body that follows.
    void header() {
        ++pos_;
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
                part();
            }
        }
        while (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
        }
        header_ = chain_ + 1;
        chain_ = key_chain_ = 0;
        dotted_ = false;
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
    bool dotted_ = false;
    std::size_t header_ = 0;     // levels of the current [header]
    std::size_t nested_ = 0;     // levels of the open brackets and braces
    std::size_t chain_ = 0;      // dotted parts of the current key or token
    std::size_t key_chain_ = 0;  // dotted parts of the key before the last "="
    std::vector<std::size_t> open_;
};

}  // namespace

Document parse(std::string_view text) {
    if (!NestingScan(text).within_limit()) {
        throw ParseError(ParseError::Kind::Other, "Tables or arrays are nested deeper than " +
                                                      std::to_string(max_nesting) + " levels.");
    }
    try {
        const ::toml::table root = ::toml::parse(text);
        return Document(convert_table(root, false));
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
