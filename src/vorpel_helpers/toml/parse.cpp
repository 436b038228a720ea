// Parsing with toml++ into the ordered model. toml++ keeps tables as sorted maps, so the order
// of every table is recovered from the source positions of its keys.
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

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

}  // namespace

Document parse(std::string_view text) {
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
