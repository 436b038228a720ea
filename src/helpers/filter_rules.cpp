/*
 * Converts a module's filter rules between list text, single lines, Rule values and XML elements,
 * and screens typed tags for control characters. Text is cut by rule_lines, and
 * append_line_element turns each line into an element whichever of the two forms it has;
 * element_line goes the other way. Adding in form 4 sends the entire list through XML and back, so
 * older form-5 lines come out as elements, while adding in form 5 and removing work on the text
 * lines alone. No state is kept between calls: each function returns a new text or appends to the
 * element it is given.
 */
#include "helpers/filter_rules.h"

#include <cstdio>

namespace helpers::filter_rules {

namespace xml = vorpel_helpers::xml;

namespace {

constexpr char ELEMENT[] = "element";
constexpr char FILTER_RULES[] = "filter_rules";

// The result has at least one piece, since the text after the last separator is added even when
// empty: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. rule_lines relies
// on this when it drops the last piece.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// The four characters XML itself counts as white space, whatever the locale; a no-break space
// therefore stays part of a tag.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The control characters and line breaks of UTF-8 text, one by one: where each starts, how many
// bytes it takes and its code point. C0, DEL and C1 controls, and the line and paragraph
// separators U+2028 and U+2029.
struct Control {
    std::size_t at, size;
    unsigned code;
};

// The position returned counts from the start of the text, not from `from`. Two- and three-byte
// controls are recognised by their lead byte, so a continuation byte such as 0x85 inside another
// character is not mistaken for one.
std::optional<Control> next_control(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return Control{i, 1, byte};
        // Past the end this gives 0, which matches no continuation byte, so a sequence cut off by
        // the end of the text is not reported.
        const auto next = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
        };
        // After the lead byte 0xC2 the second byte equals the code point: C2 85 is U+0085.
        if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return Control{i, 2, next(1)};
        if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9))
            return Control{i, 3, 0x2000u + next(2) - 0x80u};
    }
    return std::nullopt;
}

bool is_line_break(unsigned code) {
    return code == '\n' || code == '\r' || code == 0x85 || code == 0x2028 || code == 0x2029;
}

std::string code_point(unsigned code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", code);
    return buffer;
}

// The rule a form-5 line describes, or nothing when the line is not one.
std::optional<Rule> read_v5_line(std::string_view line) {
    const std::vector<std::string> fields = split(line, ',');
    // A tag that holds a comma makes a fourth field, and the line is then refused rather than
    // guessed at.
    if (fields.size() != 3) return std::nullopt;
    const std::string& relation = fields[2];
    if (!relation.empty() && relation != IS_SIBLING_OF && relation != NOT_SIBLING_OF) {
        return std::nullopt;
    }
    // The line puts the related tag before the relation, the struct after it: "a,b,is_sibling_of"
    // becomes tag a, relation is_sibling_of, related b.
    return Rule{fields[0], relation, fields[1]};
}

Element append_rule_element(Element parent, const Rule& rule) {
    Element element = parent.append(
        ELEMENT, rule.tag.empty() ? std::nullopt : std::optional<std::string>(rule.tag));
    // Without a relation the related tag has no attribute to go in and is dropped: "a,b," becomes
    // an element with the text a alone.
    if (!rule.relation.empty()) element.set(rule.relation, rule.related);
    return element;
}

std::string lines_of_children(const Element& parent) {
    std::string list;
    for (const Element& child : parent.children()) list += element_line(child) + "\n";
    return list;
}

// Every line of the list as its element under a new `filter_rules` root.
xml::ElementTree elements_of(std::string_view list) {
    xml::ElementTree tree(FILTER_RULES);
    for (const std::string& line : rule_lines(list)) append_line_element(tree.root(), line);
    return tree;
}

}  // namespace

// The line is kept apart from the message so that append_filter_rules can word its own message
// around it.
RuleLineError::RuleLineError(const std::string& line)
    : std::runtime_error("The filter rule \"" + line +
                         "\" is neither one XML element nor a line \"tag,related tag,relation\"."),
      line_(line) {}

std::vector<std::string> rule_lines(std::string_view list) {
    std::vector<std::string> lines = split(list, '\n');
    lines.pop_back();  // the text after the last line end is no rule
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string list;
    for (const std::string& line : lines) list += line + "\n";
    return list;
}

std::string element_line(const Element& element) {
    // Pretty printing is off because its layout would add line ends of its own to the line.
    const std::string text =
        element.to_string({.pretty = false, .declaration = false, .encoding = "ASCII"});
    // The writer escapes line breaks in attribute values and carriage returns, but writes a line
    // feed of character data as it is; in a list of lines it would split the rule in two.
    std::string line;
    for (const char c : text) {
        if (c == '\n')
            line += "&#10;";
        else
            line += c;
    }
    return line;
}

std::string rule_line_v4(const Rule& rule) {
    // The tree only gives the new element a parent; its line is taken before the tree goes away.
    xml::ElementTree tree(FILTER_RULES);
    return element_line(append_rule_element(tree.root(), rule));
}

std::string rule_line_v5(const Rule& rule) {
    // A rule without a relation ends in a comma, "a,,", which still splits into the three fields
    // read_v5_line asks for.
    return rule.tag + "," + rule.related + "," + rule.relation;
}

Element append_line_element(Element parent, std::string_view line) {
    std::optional<xml::ElementTree> parsed;
    try {
        // XML is tried first and the comma form only once parsing has failed.
        parsed = xml::ElementTree::parse_text(line, "filter rule");
    } catch (const xml::ParseError&) {
        // A line added while the form was 5 still names a rule.
        if (const std::optional<Rule> rule = read_v5_line(line)) {
            return append_rule_element(parent, *rule);
        }
        throw RuleLineError(std::string(line));
    }
    // The parsed tree ends with this call, so the parent gets a copy of its root.
    return parent.append_copy(parsed->root());
}

std::string add_rule_v4(std::string_view list, const Rule& rule) {
    xml::ElementTree tree = elements_of(list);
    append_rule_element(tree.root(), rule);
    return lines_of_children(tree.root());
}

std::string add_rule_v5(std::string_view list, const Rule& rule) {
    std::vector<std::string> lines = rule_lines(list);
    lines.push_back(rule_line_v5(rule));
    return join_lines(lines);
}

std::optional<std::string> remove_line(std::string_view list, long line) {
    std::vector<std::string> lines = rule_lines(list);
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) return std::nullopt;
    lines.erase(lines.begin() + line);
    return join_lines(lines);
}

std::string trimmed(std::string_view tag) {
    while (!tag.empty() && is_xml_space(tag.front())) tag.remove_prefix(1);
    while (!tag.empty() && is_xml_space(tag.back())) tag.remove_suffix(1);
    return std::string(tag);
}

std::string list_of_element(const Element& filter_rules) {
    std::string list;
    for (const Element& child : filter_rules.findall(ELEMENT)) {
        // A tag written on a line of its own is the same tag: the white space around it is the
        // file's layout.
        xml::ElementTree copy(FILTER_RULES);
        // The trimming is done on a copy in a scratch tree, so the element passed in keeps its
        // layout.
        Element rule = copy.root().append_copy(child);
        if (const std::optional<std::string> text = rule.text()) {
            const std::string tag = trimmed(*text);
            // A tag of nothing but white space becomes an element without text, as
            // append_rule_element writes an empty tag.
            rule.set_text(tag.empty() ? std::nullopt : std::optional<std::string>(tag));
        }
        list += element_line(rule) + "\n";
    }
    return list;
}

std::optional<std::string> control_character(std::string_view tag) {
    const std::optional<Control> found = next_control(tag, 0);
    if (!found) return std::nullopt;
    if (is_line_break(found->code)) return "a line break";
    return "a control character (" + code_point(found->code) + ")";
}

std::string visible_tag(std::string_view tag) {
    std::string shown;
    std::size_t from = 0;
    // Each turn copies the plain run before a control, then its escape; the tail after the last
    // control is added behind the loop.
    for (auto found = next_control(tag, 0); found; found = next_control(tag, from)) {
        shown.append(tag.substr(from, found->at - from));
        switch (found->code) {
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            default: {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", found->code);
                shown += buffer;
            }
        }
        // Moving on by the full size keeps the second byte of a two-byte control such as U+0085
        // out of the next run.
        from = found->at + found->size;
    }
    shown.append(tag.substr(from));
    return shown;
}

void append_filter_rules(Element module_element, std::string_view list,
                         std::string_view module_name) {
    if (list.empty()) return;
    try {
        // The whole list is converted before the module element is touched, so a bad line in the
        // middle leaves no partial rules behind.
        const xml::ElementTree tree = elements_of(list);
        module_element.append_copy(tree.root());
    } catch (const RuleLineError& e) {
        throw std::runtime_error("The output module " + std::string(module_name) +
                                 " cannot write its filter rule \"" + e.line() +
                                 "\": it is neither one XML element nor a line "
                                 "\"tag,related tag,relation\".");
    }
}

}  // namespace helpers::filter_rules
