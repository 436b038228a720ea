#pragma once
// The rule lines of an output module's filter rules, as the output page keeps them in its rule
// list: one line per rule, each ended by "\n". A form-4 line is one `element` element written
// in ASCII (other characters as numeric character references), a form-5 line is
// "tag,related tag,relation". The page adds, removes and writes rules through these functions.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vorpel_helpers/xml.h"

namespace helpers::filter_rules {

using vorpel_helpers::xml::Element;

inline constexpr char IS_SIBLING_OF[] = "is_sibling_of";
inline constexpr char NOT_SIBLING_OF[] = "not_sibling_of";

// One rule as the rule editor holds it.
struct Rule {
    std::string tag;       // the tag to clear
    std::string relation;  // "", IS_SIBLING_OF or NOT_SIBLING_OF
    std::string related;   // the tag the relation names
};

// A line that is neither one XML element nor a line "tag,related tag,relation".
class RuleLineError : public std::runtime_error {
  public:
    explicit RuleLineError(const std::string& line);
    const std::string& line() const { return line_; }

  private:
    std::string line_;
};

// The rule lines of a list: its text split at "\n", the piece after the last "\n" dropped.
std::vector<std::string> rule_lines(std::string_view list);
// The list text of some lines: each followed by "\n"; no lines give the empty text.
std::string join_lines(const std::vector<std::string>& lines);

// The form-4 line of an element: its ASCII serialisation without a declaration, a line break
// in its text written as a character reference so that the line stays one line.
std::string element_line(const Element& element);
// The form-4 line of a rule: an `element` with the tag as text and, with a relation, the one
// attribute named by the relation holding the related tag.
std::string rule_line_v4(const Rule& rule);
// The form-5 line of a rule: "tag,related,relation", fields as they are.
std::string rule_line_v5(const Rule& rule);

// Appends to `parent` the element a line stands for: a form-4 line parsed as XML, else a
// form-5 line of exactly three fields whose relation is empty or one of the two relations, read
// as the rule it describes. Any other line throws RuleLineError and appends nothing.
Element append_line_element(Element parent, std::string_view line);

// The list after adding a rule in form 4: every line rewritten as its element's line, then the
// new rule's line. Throws RuleLineError (the list unchanged) for a line that is no rule.
std::string add_rule_v4(std::string_view list, const Rule& rule);
// The list after adding a rule in form 5: its lines, then the new rule's line.
std::string add_rule_v5(std::string_view list, const Rule& rule);

// The list without its rule line number `line` (0-based); nothing when that line is no rule
// line (a negative number, the empty line after the last "\n", or beyond).
std::optional<std::string> remove_line(std::string_view list, long line);

// The tag without the white space around it, as a read of its rule gives it back.
std::string trimmed(std::string_view tag);

// The list of a form-4 `filter_rules` element: the lines of its direct `element` children, in
// document order, each tag without the white space around it; other children are dropped.
std::string list_of_element(const Element& filter_rules);

// What keeps a typed tag from being a rule: "a line break" or "a control character (U+0009)"
// for the first such character it holds; nothing for a tag without one.
std::optional<std::string> control_character(std::string_view tag);
// The tag with its control characters written as escapes (\n, \r, \t, \u0085), for a message.
std::string visible_tag(std::string_view tag);

// Appends a `filter_rules` element holding one child per rule line of the list to
// `module_element`; nothing for an empty list. A line that is no rule throws a runtime_error
// naming `module_name` and the line, and nothing is appended.
void append_filter_rules(Element module_element, std::string_view list,
                         std::string_view module_name);

}  // namespace helpers::filter_rules
