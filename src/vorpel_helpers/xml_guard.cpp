#include "vorpel_helpers/xml_guard.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <unordered_set>
#include <vector>

namespace vorpel_helpers::xml_guard {

namespace {

// Names hashed with a seed of this run's own, so no document can be written against the
// table's bucket layout. Names whose standard hashes are equal (which takes deliberate work
// against that hash) would still share a bucket; the bound on names caps what that costs.
struct SeededHash {
    std::size_t seed = std::random_device{}();
    std::size_t operator()(const std::string& s) const {
        return std::hash<std::string>{}(s) ^ (seed + 0x9E3779B97F4A7C15ull + (seed << 6));
    }
};

bool blank(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool name_start(unsigned c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
bool name_char(unsigned c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The markup of one stream of characters. It follows libxml2 where a fault makes the parser give
// a construct up and go on (a '<' or a control character inside a start tag starts over as
// content), so what it counts is what the parser would count.
class Machine {
  public:
    struct Found {
        std::size_t offset;  // where the markup that passed a bound starts
        std::size_t after;   // where its first character ends
        std::string message;
    };

    Machine(const Limits& limits, Counts& counts) : limits_(limits), counts_(counts) {}

    // One character: `c` its ASCII code or 0x80 for anything beyond ASCII, `raw` its bytes as
    // written, from offset `at` to `end`.
    std::optional<Found> next(unsigned c, std::string_view raw, std::size_t at, std::size_t end) {
        raw_ = raw;
        while (step(c, at, end) == Step::again) {
        }
        if (state_ == State::text) safe_end_ = end;
        std::optional<Found> found = std::move(found_);
        found_.reset();
        return found;
    }

    std::size_t safe_end() const { return safe_end_; }
    std::optional<std::size_t> root_end() const { return root_end_; }

  private:
    enum class State {
        text,
        reference,
        lt,
        bang,
        bang_match,
        comment,
        cdata,
        pi_target,
        pi,
        end_tag,
        end_tag_rest,
        tag_name,
        tag,
        slash,
        attr_name,
        attr_before_eq,
        attr_before_value,
        attr_value,
        doctype,
        doctype_quoted,
        subset,
        subset_lt,
        subset_bang,
        subset_comment,
        subset_pi,
        subset_reference,
        decl,
        decl_quoted,
        doctype_tail
    };
    enum class Step { done, again };

    void refuse(std::size_t offset, std::string message) {
        found_ = Found{offset, offset == tag_at_ ? tag_end_ : offset + 1, std::move(message)};
        state_ = State::text;
    }

    // A name libxml2 keeps in its table; false once past the bound (the markup is refused).
    bool note_name(const std::string& name, std::size_t offset) {
        if (name.empty()) return true;
        names_.insert(name);
        counts_.distinct_names = std::max(counts_.distinct_names, names_.size());
        if (names_.size() <= limits_.distinct_names) return true;
        refuse(offset, "The document holds more than " + std::to_string(limits_.distinct_names) +
                           " distinct names, more than any document read here holds.");
        return false;
    }

    // The namespaces in scope at this start tag, its own included, within their bound.
    bool namespaces_fit() {
        const std::size_t in_scope = in_scope_ + pending_namespaces_;
        counts_.namespaces_in_scope = std::max(counts_.namespaces_in_scope, in_scope);
        if (in_scope <= limits_.namespaces_in_scope) return true;
        refuse(tag_at_, "The start tag of <" + shown_tag_ + "> has more than " +
                            std::to_string(limits_.namespaces_in_scope) +
                            " namespaces in scope, more than any document read here declares.");
        return false;
    }

    void open_element() {
        scopes_.push_back(pending_namespaces_);
        in_scope_ += pending_namespaces_;
        pending_namespaces_ = 0;
    }

    void close_element(std::size_t end) {
        if (!scopes_.empty()) {
            in_scope_ -= scopes_.back();
            scopes_.pop_back();
        }
        if (scopes_.empty() && !root_end_) root_end_ = end;
    }

    void append_raw(std::string& to) { to.append(raw_); }

    // The start of some markup, whose first character runs from `at` to `end`.
    void mark(std::size_t at, std::size_t end) {
        tag_at_ = at;
        tag_end_ = end;
    }

    // The tag as written, and as shown in a message: ASCII, the rest as '?', 64 at most.
    void append_tag_name(unsigned c) {
        append_raw(tag_name_);
        if (shown_tag_.size() < 64) shown_tag_ += static_cast<char>(c < 0x80 ? c : '?');
    }

    Step step(unsigned c, std::size_t at, std::size_t end) {
        switch (state_) {
            case State::text:
                if (c == '<') {
                    state_ = State::lt;
                    mark(at, end);
                } else if (c == '&') {
                    state_ = State::reference;
                    mark(at, end);
                    name_.clear();
                }
                return Step::done;
            case State::reference:
                // An entity's name goes into the parser's table, declared or not.
                if (name_char(c) && (!name_.empty() || name_start(c))) {
                    append_raw(name_);
                    return Step::done;
                }
                state_ = State::text;
                if (!note_name(name_, tag_at_)) return Step::done;
                return name_.empty() && c == '#' ? Step::done : Step::again;
            case State::lt:
                if (c == '/') {
                    state_ = State::end_tag;
                    name_.clear();
                } else if (c == '?') {
                    state_ = State::pi_target;
                    name_.clear();
                    run_ = 0;
                } else if (c == '!') {
                    state_ = State::bang;
                } else if (name_start(c)) {
                    state_ = State::tag_name;
                    attributes_ = 0;
                    pending_namespaces_ = 0;
                    tag_name_.clear();
                    shown_tag_.clear();
                    append_tag_name(c);
                } else {
                    state_ = State::text;
                    return Step::again;
                }
                return Step::done;
            case State::bang:
                // "<!--", "<![CDATA[" or "<!DOCTYPE"; anything else is a fault the parser skips.
                match_ = c == '-' ? "-" : c == '[' ? "CDATA[" : c == 'D' ? "OCTYPE" : "";
                if (match_.empty()) {
                    state_ = State::text;
                    return Step::again;
                }
                target_ = c == '-' ? State::comment : c == '[' ? State::cdata : State::doctype;
                state_ = State::bang_match;
                run_ = 0;
                return Step::done;
            case State::bang_match:
                if (c != static_cast<unsigned char>(match_.front())) {
                    state_ = State::text;
                    return Step::again;
                }
                match_.remove_prefix(1);
                if (match_.empty()) {
                    state_ = target_;
                    run_ = 0;
                    quote_ = 0;
                    decl_.clear();
                }
                return Step::done;
            case State::comment:
            case State::subset_comment:
                if (c == '>' && run_ >= 2)
                    state_ = state_ == State::comment ? State::text : State::subset;
                run_ = c == '-' ? run_ + 1 : 0;
                return Step::done;
            case State::cdata:
                if (c == '>' && run_ >= 2) state_ = State::text;
                run_ = c == ']' ? run_ + 1 : 0;
                return Step::done;
            case State::pi_target:
                if (name_char(c)) {
                    append_raw(name_);
                    return Step::done;
                }
                state_ = State::pi;
                if (!note_name(name_, tag_at_)) return Step::done;
                return Step::again;
            case State::pi:
            case State::subset_pi:
                if (c == '>' && run_ == 1)
                    state_ = state_ == State::pi ? State::text : State::subset;
                run_ = c == '?' ? 1 : 0;
                return Step::done;
            case State::end_tag:
                // A name that differs from its start tag's goes into the parser's table too.
                if (name_char(c)) {
                    append_raw(name_);
                    return Step::done;
                }
                state_ = State::end_tag_rest;
                if (!note_name(name_, tag_at_)) return Step::done;
                return Step::again;
            case State::end_tag_rest:
                if (c == '>') {
                    state_ = State::text;
                    close_element(end);
                }
                if (c == '<') {
                    state_ = State::text;
                    return Step::again;
                }
                return Step::done;
            case State::tag_name:
                if (name_char(c)) {
                    append_tag_name(c);
                    return Step::done;
                }
                after_value_ = false;
                state_ = State::tag;
                if (!note_name(tag_name_, tag_at_)) return Step::done;
                // Namespaces the DTD gives by default: any element may get them all.
                pending_namespaces_ = namespace_defaults_;
                if (!namespaces_fit()) return Step::done;
                return Step::again;
            case State::tag:
                if (blank(c)) {
                    after_value_ = false;
                } else if (c == '>') {
                    state_ = State::text;
                    open_element();
                } else if (c == '/') {
                    state_ = State::slash;
                } else if (name_start(c) && !after_value_) {
                    counts_.start_tag_attributes =
                        std::max(counts_.start_tag_attributes, ++attributes_);
                    if (attributes_ > limits_.start_tag_attributes) {
                        refuse(tag_at_, "The start tag of <" + shown_tag_ + "> holds more than " +
                                            std::to_string(limits_.start_tag_attributes) +
                                            " attributes, more than any document read here holds.");
                        return Step::done;
                    }
                    state_ = State::attr_name;
                    name_.clear();
                    append_raw(name_);
                } else {
                    // The parser gives the tag up and reads on from here as content.
                    state_ = State::text;
                    return Step::again;
                }
                return Step::done;
            case State::slash:
                state_ = State::text;
                if (c != '>') return Step::again;
                open_element();
                close_element(end);
                return Step::done;
            case State::attr_name:
                if (name_char(c)) {
                    append_raw(name_);
                    return Step::done;
                }
                namespace_value_ = name_ == "xmlns" || name_.rfind("xmlns:", 0) == 0;
                if (namespace_value_) {
                    ++pending_namespaces_;
                    if (!namespaces_fit()) return Step::done;
                }
                state_ = State::attr_before_eq;
                if (!note_name(name_, tag_at_)) return Step::done;
                return Step::again;
            case State::attr_before_eq:
                if (blank(c)) return Step::done;
                if (c == '=') {
                    state_ = State::attr_before_value;
                    return Step::done;
                }
                state_ = State::text;
                return Step::again;
            case State::attr_before_value:
                if (blank(c)) return Step::done;
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::attr_value;
                    value_.clear();
                    in_reference_ = false;
                    return Step::done;
                }
                state_ = State::text;
                return Step::again;
            case State::attr_value:
                return attribute_value(c);
            case State::doctype:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::doctype_quoted;
                } else if (c == '[') {
                    state_ = State::subset;
                    if (!note_names(decl_, tag_at_)) return Step::done;
                } else if (c == '>') {
                    state_ = State::text;
                    if (!note_names(decl_, tag_at_)) return Step::done;
                } else {
                    append_raw(decl_);
                }
                return Step::done;
            case State::doctype_quoted:
                if (c == quote_) state_ = State::doctype;
                return Step::done;
            case State::subset:
                if (c == '<') {
                    state_ = State::subset_lt;
                    mark(at, end);
                } else if (c == '%') {
                    state_ = State::subset_reference;
                    mark(at, end);
                    name_.clear();
                } else if (c == ']') {
                    state_ = State::doctype_tail;
                }
                return Step::done;
            case State::subset_reference:
                if (name_char(c)) {
                    append_raw(name_);
                    return Step::done;
                }
                state_ = State::subset;
                if (!note_name(name_, tag_at_)) return Step::done;
                // A parameter entity's text is read as declarations where it is referred to.
                if (c == ';') {
                    if (const auto pe = parameter_entities_.find(name_);
                        pe != parameter_entities_.end()) {
                        namespace_defaults_ += pe->second.namespaces;
                        if (!count_declarations(pe->second.declarations)) return Step::done;
                        return count_declared(pe->second.definitions);
                    }
                    return Step::done;
                }
                return Step::again;
            case State::subset_lt:
                if (c == '?') {
                    state_ = State::subset_pi;
                    run_ = 0;
                } else if (c == '!') {
                    state_ = State::subset_bang;
                    keyword_.clear();
                } else {
                    state_ = State::subset;
                    return Step::again;
                }
                return Step::done;
            case State::subset_bang:
                if (keyword_.empty() && c == '-') {
                    keyword_ = "-";
                    return Step::done;
                }
                if (keyword_ == "-") {
                    state_ = c == '-' ? State::subset_comment : State::subset;
                    run_ = 0;
                    return c == '-' ? Step::done : Step::again;
                }
                if (c >= 'A' && c <= 'Z' && keyword_.size() < 8) {
                    keyword_ += static_cast<char>(c);
                    return Step::done;
                }
                state_ = State::decl;
                decl_.clear();
                return Step::again;
            case State::decl:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::decl_quoted;
                } else if (c == '>') {
                    state_ = State::subset;
                    return declaration();
                }
                append_raw(decl_);
                return Step::done;
            case State::decl_quoted:
                append_raw(decl_);
                if (c == quote_) state_ = State::decl;
                return Step::done;
            case State::doctype_tail:
                if (c == '>') state_ = State::text;
                return Step::done;
        }
        return Step::done;
    }

    Step attribute_value(unsigned c) {
        if (c == quote_) {
            state_ = State::tag;
            after_value_ = true;
            // The namespace a declaration names goes into the parser's table.
            if (!in_reference_ || note_name(name_, tag_at_)) {
                if (namespace_value_) note_name(value_, tag_at_);
            }
            return Step::done;
        }
        if (c == '<' || (c < 0x20 && !blank(c))) {
            state_ = State::text;
            return Step::again;
        }
        if (namespace_value_) append_raw(value_);
        if (in_reference_) {
            if (name_char(c)) {
                append_raw(name_);
                return Step::done;
            }
            in_reference_ = false;
            if (!note_name(name_, tag_at_)) return Step::done;
        }
        if (c == '&') {
            in_reference_ = true;
            name_.clear();
        }
        return Step::done;
    }

    // Every name-like word of `text`: more than the parser keeps, never less.
    bool note_names(std::string_view text, std::size_t offset) {
        std::string word;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const unsigned c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
            if (name_char(c)) {
                word += static_cast<char>(c);
                continue;
            }
            if (!note_name(word, offset)) return false;
            word.clear();
        }
        return true;
    }

    // A whole declaration of the internal subset, its keyword apart.
    Step declaration() {
        if (!note_names(decl_, tag_at_) || !count_declarations(1)) return Step::done;
        if (keyword_ == "ATTLIST") {
            namespace_defaults_ += namespace_words(decl_);
            return count_declared(definitions(decl_));
        }
        if (keyword_ == "ENTITY") {
            // "% name 'text'": the text's declarations count where the entity is referred to.
            std::size_t i = 0;
            while (i < decl_.size() && blank(static_cast<unsigned char>(decl_[i]))) ++i;
            if (i < decl_.size() && decl_[i] == '%') {
                ++i;
                while (i < decl_.size() && blank(static_cast<unsigned char>(decl_[i]))) ++i;
                std::size_t n = i;
                while (n < decl_.size() && name_char(static_cast<unsigned char>(decl_[n]))) ++n;
                const std::string name = decl_.substr(i, n - i);
                // Any quote, mark or reference in its text may make a definition of it, any '<'
                // or reference a declaration.
                std::size_t marks = 0;
                std::size_t opens = 0;
                for (std::size_t k = n; k < decl_.size(); ++k) {
                    const char ch = decl_[k];
                    if (ch == '"' || ch == '\'' || ch == '#' || ch == '&') ++marks;
                    if (ch == '<' || ch == '&') ++opens;
                }
                parameter_entities_[name] = {marks, namespace_words(decl_.substr(n)), opens};
            }
        }
        return Step::done;
    }

    // The words that may name a namespace declaration: "xmlns" and "xmlns:prefix".
    static std::size_t namespace_words(std::string_view text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("xmlns"); at != std::string_view::npos;
             at = text.find("xmlns", at + 1))
            if (at == 0 || !name_char(static_cast<unsigned char>(text[at - 1]))) ++count;
        return count;
    }

    // The attribute definitions of "name (attribute type default)*": each default is #REQUIRED,
    // #IMPLIED, or a quoted value that #FIXED may precede.
    static std::size_t definitions(std::string_view text) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char ch = text[i];
            if (ch == '"' || ch == '\'') {
                ++count;
                const std::size_t close = text.find(ch, i + 1);
                if (close == std::string_view::npos) break;
                i = close;
            } else if (ch == '#' && text.substr(i + 1, 5) != "FIXED") {
                ++count;
            }
        }
        return count;
    }

    // Declarations the DTD makes; false once past their bound (the markup is refused).
    bool count_declarations(std::size_t count) {
        declarations_ += count;
        counts_.declarations = std::max(counts_.declarations, declarations_);
        if (declarations_ <= limits_.declarations) return true;
        refuse(tag_at_, "The document's DTD holds more than " +
                            std::to_string(limits_.declarations) +
                            " declarations, more than any document read here declares.");
        return false;
    }

    Step count_declared(std::size_t definitions) {
        declared_ += definitions;
        counts_.declared_attributes = std::max(counts_.declared_attributes, declared_);
        if (declared_ > limits_.declared_attributes)
            refuse(tag_at_, "The document's DTD declares more than " +
                                std::to_string(limits_.declared_attributes) +
                                " attributes, more than any document read here declares.");
        return Step::done;
    }

    const Limits& limits_;
    Counts& counts_;
    State state_ = State::text;
    State target_ = State::text;
    std::string_view raw_;
    std::string_view match_;
    unsigned quote_ = 0;
    unsigned run_ = 0;
    bool after_value_ = false;
    bool namespace_value_ = false;
    bool in_reference_ = false;
    std::size_t tag_at_ = 0;
    std::size_t tag_end_ = 0;
    std::size_t attributes_ = 0;
    std::size_t pending_namespaces_ = 0;
    std::size_t in_scope_ = 0;
    std::vector<std::size_t> scopes_;  // namespaces each open element declared
    std::size_t declared_ = 0;
    std::size_t declarations_ = 0;
    std::size_t safe_end_ = 0;
    std::optional<std::size_t> root_end_;
    std::string tag_name_;
    std::string shown_tag_;
    std::string name_;
    std::string value_;
    std::string keyword_;
    std::string decl_;
    struct ParameterEntity {
        std::size_t definitions;  // attribute definitions its text may make
        std::size_t namespaces;   // namespace declarations among them
        std::size_t declarations;
    };
    std::map<std::string, ParameterEntity> parameter_entities_;
    std::size_t namespace_defaults_ = 0;  // namespace declarations with a default in the DTD
    std::unordered_set<std::string, SeededHash> names_;
    std::optional<Found> found_;
};

struct HandlerClose {
    void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};
struct BufferFree {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

std::string upper_case(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Encodings that write every ASCII character as its own byte and no other character with a byte
// below 0x80: their bytes show the markup as they are.
bool ascii_bytes(std::string_view name) {
    const std::string upper = upper_case(name);
    for (const std::string_view prefix :
         {"ISO-8859-", "ISO8859-", "ISO_8859-", "LATIN", "L1", "WINDOWS-125", "CP125", "ASCII",
          "US-ASCII", "UTF-8", "UTF8", "KOI8"})
        if (std::string_view(upper).substr(0, prefix.size()) == prefix) return true;
    return false;
}

bool is_blank(char c) { return blank(static_cast<unsigned char>(c)); }

}  // namespace

// Reads the bytes of a document as libxml2 will read them: the encoding from the first bytes as
// libxml2 detects it (bytes, or 16- or 32-bit units), and from the declaration's encoding on,
// the characters that libxml2's own decoder for it gives. A declaration that names another
// encoding than 16- or 32-bit units show makes libxml2 switch at a place its buffers set, which
// nothing can follow: such a document contradicts itself and is refused.
struct Guard::Impl {
    Limits limits;
    Counts counts;
    std::size_t fed = 0;
    bool detected = false;
    std::string head;
    enum class View { bytes, units } view = View::bytes;
    std::size_t unit = 1;
    std::size_t low = 0;
    std::array<unsigned char, 4> unit_bytes{};
    std::size_t pending_unit = 0;
    bool declaration_done = false;
    std::string declaration;
    std::unique_ptr<xmlCharEncodingHandler, HandlerClose> decoder;
    std::size_t decoded_from = 0;
    std::unique_ptr<xmlBuffer, BufferFree> in;
    std::unique_ptr<xmlBuffer, BufferFree> out;
    Machine bytes_machine{limits, counts};
    Machine decoded_machine{limits, counts};
    std::optional<Refusal> found;

    explicit Impl(const Limits& l) : limits(l) {}

    // Bytes whose characters cannot be known, found once `seen` bytes were read.
    void refuse_bytes(std::size_t seen, std::string message) {
        found = Refusal{0, 0, seen, false, std::move(message)};
    }

    void detect() {
        detected = true;
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
        static constexpr std::array<std::array<int, 4>, 4> ucs4 = {
            {{0, 0, 0, 0x3C}, {0x3C, 0, 0, 0}, {0, 0, 0x3C, 0}, {0, 0x3C, 0, 0}}};
        for (std::size_t order = 0; order < ucs4.size(); ++order) {
            if (b(0) == ucs4[order][0] && b(1) == ucs4[order][1] && b(2) == ucs4[order][2] &&
                b(3) == ucs4[order][3]) {
                view = View::units;
                unit = 4;
                // The byte of each unit that holds an ASCII code, and the others must be zero.
                low = order == 0 ? 3 : order == 1 ? 0 : order == 2 ? 2 : 1;
                return;
            }
        }
        if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94) {
            refuse_bytes(4, "The document is written in EBCDIC, which is not read here.");
            return;
        }
        if ((b(0) == 0 && b(1) == 0x3C && b(2) == 0 && b(3) == 0x3F) ||
            (b(0) == 0xFE && b(1) == 0xFF)) {
            view = View::units;
            unit = 2;
            low = 1;
        } else if ((b(0) == 0x3C && b(1) == 0 && b(2) == 0x3F && b(3) == 0) ||
                   (b(0) == 0xFF && b(1) == 0xFE)) {
            view = View::units;
            unit = 2;
            low = 0;
        }
    }

    std::optional<Refusal> feed(std::string_view bytes) {
        if (found) return std::nullopt;
        const std::size_t at = fed;
        fed += bytes.size();
        if (!detected) {
            const std::size_t held = head.size();
            head.append(bytes.substr(0, 4 - held));
            if (head.size() < 4) return std::nullopt;
            detect();
            if (found) return found;
            // The first bytes were held back: read them now, then the rest of this piece.
            std::string replay = head.substr(0, held);
            replay.append(bytes);
            return read(replay, at - held);
        }
        return read(bytes, at);
    }

    std::optional<Refusal> read(std::string_view bytes, std::size_t at) {
        const std::size_t start_of_bytes = at;
        for (std::size_t i = 0; i < bytes.size(); ++i, ++at) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            unsigned c = byte;
            std::string_view raw = bytes.substr(i, 1);
            if (view == View::units) {
                unit_bytes[pending_unit++] = byte;
                if (pending_unit < unit) continue;
                pending_unit = 0;
                c = unit_bytes[low];
                for (std::size_t k = 0; k < unit; ++k)
                    if (k != low && unit_bytes[k] != 0) c = 0x80;
                raw = std::string_view(reinterpret_cast<const char*>(unit_bytes.data()), unit);
            }
            const std::size_t start = view == View::units ? at + 1 - unit : at;
            if (c >= 0x80) c = 0x80;
            note_declaration(c, start, at + 1);
            if (found) return found;
            if (auto hit = bytes_machine.next(c, raw, start, at + 1)) {
                found = Refusal{hit->offset, hit->after, at + 1, true, std::move(hit->message)};
                return found;
            }
        }
        if (decoder) return decode(bytes, start_of_bytes);
        return std::nullopt;
    }

    // The XML declaration at the start: once its encoding name is read, libxml2 reads every byte
    // after that name's closing quote with the decoder it finds for it.
    void note_declaration(unsigned c, std::size_t start, std::size_t after) {
        if (declaration_done) return;
        // A byte order mark comes before the declaration.
        if (c == 0x80 && declaration.empty() && start < 3) return;
        if (declaration.size() > 4096 || c == '>') {
            declaration_done = true;
            return;
        }
        declaration += static_cast<char>(c);
        if (declaration.size() > 6 && c != '"' && c != '\'') return;
        const auto name = encoding_name();
        if (!name) return;
        declaration_done = true;
        if (!name->empty()) switch_encoding(*name, after);
    }

    // The encoding named so far by a declaration of the form libxml2 reads: "<?xml", a blank,
    // an optional version ("1." and digits), then encoding="name". Nothing until the name's
    // closing quote has come; an empty name when the declaration names none.
    std::optional<std::string> encoding_name() const {
        const std::string_view d = declaration;
        const std::string_view open = "<?xml";
        if (d.size() <= open.size())
            return open.substr(0, d.size()) == d ? std::nullopt : std::optional<std::string>("");
        if (d.substr(0, open.size()) != open || !is_blank(d[open.size()])) return "";
        std::size_t i = open.size();
        const auto skip = [&] {
            while (i < d.size() && is_blank(d[i])) ++i;
        };
        // `key` S? = S? and a quoted value: true with the value once read whole, false when the
        // text is not one, nothing while it may still become one.
        const auto value = [&](std::string_view key, std::string& out) -> std::optional<bool> {
            const std::string_view seen = d.substr(i, key.size());
            if (seen != key.substr(0, seen.size())) return false;
            if (seen.size() < key.size()) return std::nullopt;
            i += key.size();
            skip();
            if (i == d.size()) return std::nullopt;
            if (d[i] != '=') return false;
            ++i;
            skip();
            if (i == d.size()) return std::nullopt;
            const char quote = d[i];
            if (quote != '"' && quote != '\'') return false;
            for (++i; i < d.size(); ++i) {
                if (d[i] == quote) {
                    ++i;
                    return true;
                }
                out += d[i];
            }
            return std::nullopt;
        };
        skip();
        if (i == d.size()) return std::nullopt;
        if (d[i] == 'v') {
            // A version that is not read whole leaves the parser before the encoding.
            std::string version;
            const auto read = value("version", version);
            if (!read) return std::nullopt;
            if (!*read) return "";
            skip();
            if (i == d.size()) return std::nullopt;
        }
        std::string encoding;
        const auto read = value("encoding", encoding);
        if (!read) return std::nullopt;
        return *read ? encoding : std::string();
    }

    void switch_encoding(const std::string& name, std::size_t after) {
        const std::string upper = upper_case(name);
        if (view == View::units) {
            // libxml2 keeps the decoder its first bytes chose for these names only.
            const bool kept = unit == 2 && (upper == "UTF-16" || upper == "UTF16" ||
                                            upper == (low == 0 ? "UTF-16LE" : "UTF-16BE"));
            if (!kept)
                refuse_bytes(after, "The document's declaration names the encoding " + name +
                                        ", which its first bytes contradict.");
            return;
        }
        // libxml2 reads on as it did for these two names, and switches for any other.
        if (upper == "UTF-8" || upper == "UTF8" || upper == "UTF-16" || upper == "UTF16") return;
        if (ascii_bytes(name)) return;
        decoder.reset(xmlFindCharEncodingHandler(name.c_str()));
        decoded_from = after;
    }

    // The bytes from the switch on, through libxml2's decoder for the declared encoding, read by
    // a machine of their own; the bytes' own machine reads on as well, so either view counts.
    std::optional<Refusal> decode(std::string_view bytes, std::size_t at) {
        if (at + bytes.size() <= decoded_from) return std::nullopt;
        if (at < decoded_from) {
            bytes.remove_prefix(decoded_from - at);
            at = decoded_from;
        }
        if (!in) in.reset(xmlBufferCreate());
        if (!out) out.reset(xmlBufferCreate());
        if (!in || !out) throw std::bad_alloc();
        for (std::size_t done = 0; done < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(bytes.size() - done, 4096);
            const std::size_t chunk_at = at + done;
            xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>(bytes.data() + done),
                         static_cast<int>(n));
            done += n;
            for (;;) {
                const int before = xmlBufferLength(in.get());
                if (before == 0) break;
                const int ret = xmlCharEncInFunc(decoder.get(), out.get(), in.get());
                if (ret == -2) {
                    decoder.reset();  // libxml2 stops reading at bytes it cannot decode
                    return std::nullopt;
                }
                if (xmlBufferLength(in.get()) == before) break;  // an incomplete sequence
            }
            const std::string_view text(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
                                        static_cast<std::size_t>(xmlBufferLength(out.get())));
            for (std::size_t k = 0; k < text.size(); ++k) {
                const auto byte = static_cast<unsigned char>(text[k]);
                const unsigned c = byte >= 0x80 ? 0x80 : byte;
                // Offsets in the bytes: those of the piece each character was decoded from.
                if (auto hit = decoded_machine.next(c, text.substr(k, 1), chunk_at, at + done)) {
                    found =
                        Refusal{hit->offset, hit->after, at + done, true, std::move(hit->message)};
                    return found;
                }
            }
            xmlBufferEmpty(out.get());
        }
        return std::nullopt;
    }
};

Guard::Guard(const Limits& limits) : impl_(std::make_unique<Impl>(limits)) {}
Guard::~Guard() = default;

std::optional<Refusal> Guard::feed(std::string_view bytes) { return impl_->feed(bytes); }
std::size_t Guard::safe_end() const { return impl_->bytes_machine.safe_end(); }
std::optional<std::size_t> Guard::root_end() const { return impl_->bytes_machine.root_end(); }
Counts Guard::counts() const { return impl_->counts; }

}  // namespace vorpel_helpers::xml_guard
