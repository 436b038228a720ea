#include "vorpel_helpers/xml.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <system_error>

#include "helpers/atomic_file.h"
#include "helpers/text_forms.h"

namespace vorpel_helpers::xml {

namespace {

const xmlChar* xc(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

void ensure_init() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

struct CtxtFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct XPathCtxtFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XPathObjFree {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct XmlCharFree {
    void operator()(xmlChar* s) const { xmlFree(s); }
};
struct BufferFree {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

// Fewer bytes than this after a parser's first error may have made the error what it is: the
// bytes that follow could still turn it into another (a truncated character, a cut-off tag).
constexpr std::size_t ERROR_CONTEXT_BYTES = 64;

// The first error of a parse, kept instead of libxml2's default print to standard error.
struct ErrorCollector {
    std::string message;
    int code = 0;
    std::size_t unread = 0;  // bytes of its input the parser had not read when it failed
    bool bound = false;      // refused by a bound on markup, not by the parser
    // Too few bytes followed the error for the message to be sure.
    bool near_end() const { return unread < ERROR_CONTEXT_BYTES; }
    [[noreturn]] void raise() const {
        if (bound) throw BoundError(message);
        throw ParseError(message);
    }
};

// What the document's parser has not read yet: the rest of its decoded buffer and the raw
// bytes still waiting for its decoder.
std::size_t unread_bytes(const xmlParserCtxt* ctxt) {
    const xmlParserInput* input = ctxt->inputNr > 0 ? ctxt->inputTab[0] : ctxt->input;
    if (input == nullptr || input->cur == nullptr || input->end == nullptr) return 0;
    std::size_t unread = static_cast<std::size_t>(input->end - input->cur);
    if (input->buf != nullptr && input->buf->raw != nullptr) unread += xmlBufUse(input->buf->raw);
    return unread;
}

void on_structured_error(void* user, xmlError* error) {
    auto* ctxt = static_cast<xmlParserCtxt*>(user);
    if (ctxt == nullptr || ctxt->_private == nullptr || error == nullptr) return;
    if (error->level < XML_ERR_ERROR) return;
    auto* collector = static_cast<ErrorCollector*>(ctxt->_private);
    if (!collector->message.empty()) return;
    std::string text = error->message ? error->message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    collector->message =
        text + ", line " + std::to_string(error->line) + ", column " + std::to_string(error->int2);
    collector->code = error->code;
    collector->unread = unread_bytes(ctxt);
}

void ignore_message(void*, const char*, ...) {}

bool is_text(const xmlNode* n) {
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE;
}

// The name of the first entity a document declares in its DOCTYPE, or of the first entity it
// refers to (in text or in an attribute value), other than the five predefined ones, which the
// parser turns into characters like character references. Entities are never expanded here, so
// a value holding one would silently lose it; such a document is refused instead.
std::optional<std::string> first_entity(xmlDoc* doc) {
    const xmlDtd* dtd = xmlGetIntSubset(doc);
    if (dtd == nullptr) return std::nullopt;  // without one every entity is a fault of its own
    std::optional<std::string> found;
    const auto note = [&found](const xmlChar* name) {
        if (!found) found = str(name);
    };
    for (const xmlNode* node = dtd->children; node != nullptr && !found; node = node->next)
        if (node->type == XML_ENTITY_DECL) note(node->name);
    if (!found && (dtd->entities != nullptr || dtd->pentities != nullptr)) found = "(declared)";
    // A reference to an entity declared in an outside DTD that is never read.
    std::vector<const xmlNode*> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty() && !found) {
        const xmlNode* node = stack.back();
        stack.pop_back();
        if (node == nullptr) continue;
        if (node->type == XML_ENTITY_REF_NODE) note(node->name);
        if (node->type == XML_ELEMENT_NODE)
            for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next)
                for (const xmlNode* part = attr->children; part != nullptr; part = part->next)
                    if (part->type == XML_ENTITY_REF_NODE) note(part->name);
        // An entity reference's children are the entity's own content, not the document's.
        if (node->type == XML_ELEMENT_NODE)
            for (const xmlNode* child = node->children; child != nullptr; child = child->next)
                stack.push_back(child);
    }
    return found;
}

// A parse's result: the document, or the first error and where the parser stood at it.
struct Outcome {
    DocPtr doc;
    ErrorCollector error;

    DocPtr take() {
        if (!doc) error.raise();
        return std::move(doc);
    }
    // An error that the bytes after the parsed ones cannot change.
    bool settled() const { return doc || !error.near_end() || error.code == XML_ERR_DOCUMENT_END; }
};

Outcome libxml_parse(std::string_view text, const std::string& name,
                     const ParseOptions& parse_options) {
    ensure_init();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw ParseError("document too large");
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw std::bad_alloc();
    Outcome outcome;
    ctxt->_private = &outcome.error;
    ctxt->sax->serror = &on_structured_error;
    ctxt->sax->error = &ignore_message;
    ctxt->sax->warning = &ignore_message;
    // Comments are never part of a setting: the parser does not even build them, so text
    // around a comment reads as one text.
    if (!parse_options.keep_blanks) ctxt->sax->comment = nullptr;
    ctxt->vctxt.error = &ignore_message;
    ctxt->vctxt.warning = &ignore_message;
    // No NOENT and no DTDLOAD: entities stay references and no outside file is ever read.
    int options = XML_PARSE_NONET;
    if (!parse_options.keep_cdata) options |= XML_PARSE_NOCDATA;
    if (!parse_options.keep_blanks) options |= XML_PARSE_NOBLANKS;
    xmlDoc* doc =
        xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), name.c_str(),
                          parse_options.force_utf8 ? "UTF-8" : nullptr, options);
    DocPtr owned(doc);
    if (!owned || !ctxt->wellFormed) {
        if (outcome.error.message.empty()) {
            outcome.error.message = "Document is empty or not well-formed";
        }
        return outcome;
    }
    if (xmlDocGetRootElement(owned.get()) == nullptr) {
        outcome.error.message = "Document has no root element";
        return outcome;
    }
    if (const auto entity = first_entity(owned.get())) {
        outcome.error.message =
            "The document uses the entity \"" + *entity +
            "\"; only the predefined entities and character references are read";
        return outcome;
    }
    outcome.doc = std::move(owned);
    return outcome;
}

// ------------------------------------------------------------------------ MarkupGuard

// libxml2 2.9 compares each attribute of a start tag with every earlier one, looks a prefix up
// among every namespace declared so far, and compares an element's attribute defaults from the
// DTD with its attributes on each start tag: each costs the square of its count. The guard reads
// the markup before libxml2 does and stops at the first count past its bound, so no parse costs
// more than a constant for each byte. It follows libxml2 where a fault makes the parser give up a
// construct and go on (a '<' or a control character inside a start tag starts over as content),
// so what it counts is what the parser would count.
class MarkupMachine {
  public:
    struct Found {
        std::size_t offset;  // where the markup that passed a bound starts, in raw bytes
        std::string message;
    };

    // One character: an ASCII code, or 0x80 for anything beyond ASCII, from raw offset `at` to
    // `end`.
    std::optional<Found> next(unsigned c, std::size_t at, std::size_t end) {
        while (step_of(c, at, end) == Step::again) {
        }
        if (state_ == State::text) safe_end_ = end;
        std::optional<Found> found = std::move(found_);
        found_.reset();
        return found;
    }

    // Where the last character outside any markup ended: the bytes up to there hold whole
    // constructs, so a parser given them never waits inside one.
    std::size_t safe_end() const { return safe_end_; }
    // Where the first element that opened at the top closed, once it has.
    std::optional<std::size_t> root_end() const { return root_end_; }

  private:
    enum class State {
        text,
        lt,
        bang,
        bang_match,
        comment,
        cdata,
        pi,
        end_tag,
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
        decl,
        decl_quoted,
        doctype_tail
    };
    enum class Step { done, again };

    static bool blank(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool name_start(unsigned c) {
        return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
               c == ':';
    }
    static bool name_char(unsigned c) {
        return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    void refuse(std::size_t offset, std::string message) {
        found_ = Found{offset, std::move(message)};
        state_ = State::text;
    }

    void close_element(std::size_t end) {
        if (depth_ > 0) --depth_;
        if (depth_ == 0 && !root_end_) root_end_ = end;
    }

    Step step_of(unsigned c, std::size_t at, std::size_t end) {
        switch (state_) {
            case State::text:
                if (c == '<') {
                    state_ = State::lt;
                    tag_at_ = at;
                }
                return Step::done;
            case State::lt:
                if (c == '/') {
                    state_ = State::end_tag;
                } else if (c == '?') {
                    state_ = State::pi;
                    run_ = 0;
                } else if (c == '!') {
                    state_ = State::bang;
                } else if (name_start(c)) {
                    state_ = State::tag_name;
                    attributes_ = 0;
                    tag_name_.assign(1, static_cast<char>(c < 0x80 ? c : '?'));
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
            case State::pi:
            case State::subset_pi:
                if (c == '>' && run_ == 1)
                    state_ = state_ == State::pi ? State::text : State::subset;
                run_ = c == '?' ? 1 : 0;
                return Step::done;
            case State::end_tag:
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
                    if (tag_name_.size() < 64) tag_name_ += static_cast<char>(c < 0x80 ? c : '?');
                    return Step::done;
                }
                after_value_ = false;
                state_ = State::tag;
                return Step::again;
            case State::tag:
                if (blank(c)) {
                    after_value_ = false;
                } else if (c == '>') {
                    state_ = State::text;
                    ++depth_;
                } else if (c == '/') {
                    state_ = State::slash;
                } else if (name_start(c) && !after_value_) {
                    if (++attributes_ > MAX_START_TAG_ATTRIBUTES) {
                        refuse(tag_at_, "The start tag of <" + tag_name_ + "> holds more than " +
                                            std::to_string(MAX_START_TAG_ATTRIBUTES) +
                                            " attributes, more than any document read here holds.");
                        return Step::done;
                    }
                    state_ = State::attr_name;
                    attr_name_.assign(1, static_cast<char>(c));
                } else {
                    // The parser gives the tag up and reads on from here as content.
                    state_ = State::text;
                    return Step::again;
                }
                return Step::done;
            case State::slash:
                state_ = State::text;
                if (c != '>') return Step::again;
                ++depth_;
                close_element(end);
                return Step::done;
            case State::attr_name:
                if (name_char(c)) {
                    if (attr_name_.size() < 6) attr_name_ += static_cast<char>(c);
                    return Step::done;
                }
                if (attr_name_ == "xmlns" || attr_name_ == "xmlns:") {
                    if (++namespaces_ > MAX_NAMESPACE_DECLARATIONS) {
                        refuse(tag_at_,
                               "The document declares more than " +
                                   std::to_string(MAX_NAMESPACE_DECLARATIONS) +
                                   " namespaces, more than any document read here declares.");
                        return Step::done;
                    }
                }
                state_ = State::attr_before_eq;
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
                    return Step::done;
                }
                state_ = State::text;
                return Step::again;
            case State::attr_value:
                if (c == quote_) {
                    state_ = State::tag;
                    after_value_ = true;
                    return Step::done;
                }
                if (c == '<' || (c < 0x20 && !blank(c))) {
                    state_ = State::text;
                    return Step::again;
                }
                return Step::done;
            case State::doctype:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::doctype_quoted;
                } else if (c == '[') {
                    state_ = State::subset;
                } else if (c == '>') {
                    state_ = State::text;
                }
                return Step::done;
            case State::doctype_quoted:
                if (c == quote_) state_ = State::doctype;
                return Step::done;
            case State::subset:
                if (c == '<') {
                    state_ = State::subset_lt;
                    tag_at_ = at;
                } else if (c == ']') {
                    state_ = State::doctype_tail;
                }
                return Step::done;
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
                return Step::again;
            case State::decl:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::decl_quoted;
                } else if (c == '>') {
                    state_ = State::subset;
                } else if (c == '#' && keyword_ == "ATTLIST") {
                    // Each attribute definition ends in #IMPLIED, #REQUIRED, #FIXED "value" or
                    // "value": counting the marks and the values counts each at least once.
                    return count_declared();
                }
                return Step::done;
            case State::decl_quoted:
                // A parameter entity's text is read as declarations where it is referred to: the
                // marks and quotes an attribute list would hold in it count as well.
                if (keyword_ == "ENTITY" && (c == '#' || c == '"' || c == '\'') && c != quote_)
                    return count_declared();
                if (c != quote_) return Step::done;
                state_ = State::decl;
                if (keyword_ == "ATTLIST") return count_declared();
                return Step::done;
            case State::doctype_tail:
                if (c == '>') state_ = State::text;
                return Step::done;
        }
        return Step::done;
    }

    Step count_declared() {
        if (++declared_ > MAX_DECLARED_ATTRIBUTES)
            refuse(tag_at_, "The document's DTD declares more than " +
                                std::to_string(MAX_DECLARED_ATTRIBUTES) +
                                " attributes, more than any document read here declares.");
        return Step::done;
    }

    State state_ = State::text;
    State target_ = State::text;
    std::string_view match_;
    unsigned quote_ = 0;
    unsigned run_ = 0;
    bool after_value_ = false;
    std::size_t tag_at_ = 0;
    std::size_t attributes_ = 0;
    std::size_t namespaces_ = 0;
    std::size_t declared_ = 0;
    std::size_t depth_ = 0;
    std::size_t safe_end_ = 0;
    std::optional<std::size_t> root_end_;
    std::string tag_name_;
    std::string attr_name_;
    std::string keyword_;
    std::optional<Found> found_;
};

struct HandlerClose {
    void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};

std::string upper_case(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool named_as(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    const std::string upper = upper_case(name);
    for (const std::string_view prefix : prefixes)
        if (std::string_view(upper).substr(0, prefix.size()) == prefix) return true;
    return false;
}

// Encodings that write every ASCII character as its own byte and no other character with a byte
// below 0x80: their bytes show the markup as they are.
bool ascii_bytes(std::string_view name) {
    return named_as(name, {"ISO-8859-", "ISO8859-", "ISO_8859-", "LATIN", "L1", "WINDOWS-125",
                           "CP125", "ASCII", "US-ASCII", "UTF-8", "UTF8", "KOI8"});
}

bool wide(std::string_view name) {
    return named_as(name, {"UTF-16", "UTF16", "UCS-2", "UCS2", "UTF-32", "UTF32", "UCS-4", "UCS4",
                           "ISO-10646"});
}

// Reads the bytes of a document as libxml2 will read them, for the markup guard: the encoding
// from the first bytes as libxml2 detects it (bytes, or 16- or 32-bit units), and from the
// declaration's encoding on, the characters that libxml2's own decoder for it gives.
class MarkupGuard {
  public:
    struct Found {
        std::size_t offset;      // where the markup that passed a bound starts
        std::size_t prefix_end;  // bytes the parser reads before that markup, its '<' included
        std::string message;
    };

    // The next bytes; the first bound passed, once (nothing more is read after it).
    std::optional<Found> feed(std::string_view bytes) {
        if (found_) return std::nullopt;
        std::size_t at = fed_;
        fed_ += bytes.size();
        if (!detected_) {
            const std::size_t held = head_.size();
            head_.append(bytes.substr(0, 4 - held));
            if (head_.size() < 4) return std::nullopt;
            detect();
            if (found_) return found_;
            // The first bytes were held back: read them now, then the rest of this piece.
            std::string replay = head_.substr(0, held);
            replay.append(bytes);
            return read(replay, at - held);
        }
        return read(bytes, at);
    }

    // The first machine's view (bytes or units) of where whole constructs end and the root ends.
    std::size_t safe_end() const { return bytes_machine_.safe_end(); }
    std::optional<std::size_t> root_end() const { return bytes_machine_.root_end(); }

  private:
    enum class View { bytes, units, refused };

    void detect() {
        detected_ = true;
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(head_[i]); };
        static constexpr std::array<std::array<int, 4>, 4> ucs4 = {
            {{0, 0, 0, 0x3C}, {0x3C, 0, 0, 0}, {0, 0, 0x3C, 0}, {0, 0x3C, 0, 0}}};
        for (std::size_t order = 0; order < ucs4.size(); ++order) {
            if (b(0) == ucs4[order][0] && b(1) == ucs4[order][1] && b(2) == ucs4[order][2] &&
                b(3) == ucs4[order][3]) {
                view_ = View::units;
                unit_ = 4;
                // The byte of each unit that holds an ASCII code, and the others must be zero.
                low_ = order == 0 ? 3 : order == 1 ? 0 : order == 2 ? 2 : 1;
                return;
            }
        }
        if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94) {
            view_ = View::refused;
            found_ = Found{0, 0, "The document is written in EBCDIC, which is not read here."};
            return;
        }
        if ((b(0) == 0 && b(1) == 0x3C && b(2) == 0 && b(3) == 0x3F) ||
            (b(0) == 0xFE && b(1) == 0xFF)) {
            view_ = View::units;
            unit_ = 2;
            low_ = 1;
        } else if ((b(0) == 0x3C && b(1) == 0 && b(2) == 0x3F && b(3) == 0) ||
                   (b(0) == 0xFF && b(1) == 0xFE)) {
            view_ = View::units;
            unit_ = 2;
            low_ = 0;
        }
    }

    std::optional<Found> read(std::string_view bytes, std::size_t at) {
        for (std::size_t i = 0; i < bytes.size(); ++i, ++at) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            unsigned c = byte;
            if (view_ == View::units) {
                unit_bytes_[pending_unit_++] = byte;
                if (pending_unit_ < unit_) continue;
                pending_unit_ = 0;
                c = unit_bytes_[low_];
                for (std::size_t k = 0; k < unit_; ++k)
                    if (k != low_ && unit_bytes_[k] != 0) c = 0x80;
            }
            const std::size_t start = view_ == View::units ? at + 1 - unit_ : at;
            if (c >= 0x80) c = 0x80;
            note_declaration(c, start, at + 1);
            if (found_) return found_;
            if (auto hit = bytes_machine_.next(c, start, at + 1)) {
                found_ = Found{hit->offset, hit->offset + (view_ == View::units ? unit_ : 1),
                               std::move(hit->message)};
                return found_;
            }
        }
        if (decoder_) {
            if (auto hit = decode(bytes, at - bytes.size())) return hit;
        }
        return std::nullopt;
    }

    // The XML declaration at the start: once its encoding name is read, libxml2 reads every byte
    // after that name's closing quote with the decoder it finds for it.
    void note_declaration(unsigned c, std::size_t start, std::size_t after) {
        if (declaration_done_) return;
        // A byte order mark comes before the declaration.
        if (c == 0x80 && declaration_.empty() && start < 3) return;
        if (declaration_.size() > 4096 || c == '>') {
            declaration_done_ = true;
            return;
        }
        declaration_ += static_cast<char>(c);
        if (declaration_.size() > 6 && c != '"' && c != '\'') return;
        const auto name = encoding_name();
        if (!name) return;
        declaration_done_ = true;
        if (!name->empty()) switch_encoding(*name, after);
    }

    // The encoding named so far by a declaration of the form libxml2 reads: "<?xml", a blank,
    // an optional version ("1." and digits), then encoding="name". Nothing until the name's
    // closing quote has come; an empty name when the declaration names none.
    std::optional<std::string> encoding_name() const {
        const std::string_view d = declaration_;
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

    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void switch_encoding(const std::string& name, std::size_t after) {
        if (view_ == View::units) {
            // libxml2 keeps its 16- or 32-bit decoder for such a name; for any other it would
            // switch at a place set by its buffers, which nothing here can follow.
            if (wide(name) || ascii_bytes(name)) return;
            found_ = Found{0, 0,
                           "The document's declaration names the encoding " + name +
                               ", which its first bytes contradict."};
            return;
        }
        // libxml2 reads on as it did for these two names, and switches for any other.
        const std::string upper = upper_case(name);
        if (upper == "UTF-8" || upper == "UTF8" || upper == "UTF-16" || upper == "UTF16") return;
        if (ascii_bytes(name)) return;
        decoder_.reset(xmlFindCharEncodingHandler(name.c_str()));
        decoded_from_ = after;
    }

    // The bytes from the switch on, through libxml2's decoder for the declared encoding, read by
    // a machine of their own; the bytes' own machine reads on as well, so either view counts.
    std::optional<Found> decode(std::string_view bytes, std::size_t at) {
        if (at + bytes.size() <= decoded_from_) return std::nullopt;
        if (at < decoded_from_) {
            bytes.remove_prefix(decoded_from_ - at);
            at = decoded_from_;
        }
        if (!in_) in_.reset(xmlBufferCreate());
        if (!out_) out_.reset(xmlBufferCreate());
        if (!in_ || !out_) throw std::bad_alloc();
        for (std::size_t done = 0; done < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(bytes.size() - done, 4096);
            const std::size_t chunk_at = at + done;
            xmlBufferAdd(in_.get(), reinterpret_cast<const xmlChar*>(bytes.data() + done),
                         static_cast<int>(n));
            done += n;
            for (;;) {
                const int before = xmlBufferLength(in_.get());
                if (before == 0) break;
                const int ret = xmlCharEncInFunc(decoder_.get(), out_.get(), in_.get());
                if (ret == -2) {
                    decoder_.reset();  // libxml2 stops reading at bytes it cannot decode
                    return std::nullopt;
                }
                if (xmlBufferLength(in_.get()) == before) break;  // an incomplete sequence
            }
            const xmlChar* text = xmlBufferContent(out_.get());
            const int length = xmlBufferLength(out_.get());
            for (int k = 0; k < length; ++k) {
                const unsigned c = text[k] >= 0x80 ? 0x80 : text[k];
                if (auto hit = decoded_machine_.next(c, chunk_at, chunk_at)) {
                    found_ = Found{chunk_at, chunk_at, std::move(hit->message)};
                    return found_;
                }
            }
            xmlBufferEmpty(out_.get());
        }
        return std::nullopt;
    }

    std::size_t fed_ = 0;
    bool detected_ = false;
    std::string head_;
    View view_ = View::bytes;
    std::size_t unit_ = 1;
    std::size_t low_ = 0;
    std::array<unsigned char, 4> unit_bytes_{};
    std::size_t pending_unit_ = 0;
    bool declaration_done_ = false;
    std::string declaration_;
    std::unique_ptr<xmlCharEncodingHandler, HandlerClose> decoder_;
    std::size_t decoded_from_ = 0;
    std::unique_ptr<xmlBuffer, BufferFree> in_;
    std::unique_ptr<xmlBuffer, BufferFree> out_;
    MarkupMachine bytes_machine_;
    MarkupMachine decoded_machine_;
    std::optional<Found> found_;
};

// The whole parse of `text`. Markup past the guard's bounds is never given to libxml2: the
// document is then refused with the guard's words, unless the parser fails for good on the bytes
// before that markup, as it would have failed before reaching it.
Outcome judge(std::string_view text, const std::string& name, const ParseOptions& options = {}) {
    MarkupGuard guard;
    if (auto found = guard.feed(text)) {
        const std::string_view prefix = text.substr(0, found->prefix_end);
        Outcome before = libxml_parse(prefix, name, options);
        // The parser fails before the markup, or at its '<' when it comes after the root.
        if (!before.doc &&
            (before.error.code == XML_ERR_DOCUMENT_END ||
             prefix.size() - std::min(prefix.size(), before.error.unread) < found->offset))
            return before;
        Outcome refused;
        refused.error.message = std::move(found->message);
        refused.error.bound = true;
        return refused;
    }
    return libxml_parse(text, name, options);
}

DocPtr parse_memory(std::string_view text, const std::string& name,
                    const ParseOptions& parse_options = {}) {
    return judge(text, name, parse_options).take();
}

std::string save(xmlDoc* doc, xmlNode* node, const SerializeOptions& options) {
    ensure_init();
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer) throw std::bad_alloc();
    int flags = 0;
    if (options.pretty) flags |= XML_SAVE_FORMAT;
    if (!options.declaration) flags |= XML_SAVE_NO_DECL;
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), options.encoding.c_str(), flags);
    if (save == nullptr)
        throw std::runtime_error("Cannot serialise XML as " + options.encoding + ".");
    if (node == nullptr) {
        xmlSaveDoc(save, doc);
    } else {
        if (options.declaration) {
            // xmlSaveTree never writes a declaration; write one of our own.
            xmlBufferCat(buffer.get(),
                         xc("<?xml version=\"1.0\" encoding=\"" + options.encoding + "\"?>\n"));
        }
        xmlSaveTree(save, node);
    }
    xmlSaveClose(save);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                    static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    if (options.pretty && !out.empty() && out.back() != '\n') out += '\n';
    return out;
}

}  // namespace

void DocFree::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }

// ------------------------------------------------------------------------------ Element

Element::Element(xmlNode* node) : node_(node) {}

std::string Element::tag() const { return str(node_->name); }

std::string Element::written_tag() const {
    if (node_->ns != nullptr && node_->ns->prefix != nullptr)
        return str(node_->ns->prefix) + ":" + tag();
    return tag();
}

std::optional<std::string> Element::text() const {
    std::optional<std::string> out;
    for (xmlNode* n = node_->children; n != nullptr; n = n->next) {
        if (is_text(n)) {
            if (!out) out.emplace();
            *out += str(n->content);
        } else if (n->type == XML_ELEMENT_NODE || n->type == XML_PI_NODE) {
            break;
        }
        // Entity references are never expanded: they contribute nothing.
    }
    return out;
}

void Element::set_text(const std::optional<std::string>& text) {
    xmlNode* n = node_->children;
    while (n != nullptr && n->type != XML_ELEMENT_NODE && n->type != XML_PI_NODE) {
        xmlNode* next = n->next;
        if (is_text(n)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = next;
    }
    if (!text) return;
    xmlNode* t = xmlNewDocTextLen(node_->doc, xc(*text), static_cast<int>(text->size()));
    if (node_->children == nullptr) {
        xmlAddChild(node_, t);
    } else {
        xmlAddPrevSibling(node_->children, t);
    }
}

std::optional<std::string> Element::get(std::string_view name) const {
    const std::string key(name);
    if (xmlHasProp(node_, xc(key)) == nullptr) return std::nullopt;
    std::unique_ptr<xmlChar, XmlCharFree> v(xmlGetProp(node_, xc(key)));
    return str(v.get());
}

void Element::set(std::string_view name, std::string_view value) {
    xmlSetProp(node_, xc(std::string(name)), xc(std::string(value)));
}

void Element::remove_attribute(std::string_view name) {
    if (xmlAttr* a = xmlHasProp(node_, xc(std::string(name)))) xmlRemoveProp(a);
}

std::vector<std::pair<std::string, std::string>> Element::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (xmlAttr* a = node_->properties; a != nullptr; a = a->next) {
        std::unique_ptr<xmlChar, XmlCharFree> v(xmlNodeListGetString(node_->doc, a->children, 1));
        out.emplace_back(str(a->name), str(v.get()));
    }
    return out;
}

std::vector<Element> Element::children() const {
    std::vector<Element> out;
    for (xmlNode* n = node_->children; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) out.emplace_back(n);
    }
    return out;
}

Element Element::parent() const {
    if (node_->parent == nullptr || node_->parent->type != XML_ELEMENT_NODE) return Element();
    return Element(node_->parent);
}

Element Element::find(std::string_view tag) const {
    for (xmlNode* n = node_->children; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && str(n->name) == tag) return Element(n);
    }
    return Element();
}

std::vector<Element> Element::findall(std::string_view tag) const {
    std::vector<Element> out;
    for (const Element& c : children()) {
        if (c.tag() == tag) out.push_back(c);
    }
    return out;
}

std::optional<std::string> Element::findtext(std::string_view tag) const {
    const Element e = find(tag);
    if (!e) return std::nullopt;
    return e.text();
}

Element Element::append(std::string_view tag, const std::optional<std::string>& text) {
    xmlNode* n = xmlNewDocNode(node_->doc, nullptr, xc(std::string(tag)), nullptr);
    if (n == nullptr) throw std::bad_alloc();
    xmlAddChild(node_, n);
    Element child(n);
    if (text) child.set_text(text);
    return child;
}

Element Element::append_copy(const Element& other) {
    xmlNode* copy = xmlDocCopyNode(other.node_, node_->doc, 1);
    if (copy == nullptr) throw std::bad_alloc();
    xmlAddChild(node_, copy);
    return Element(copy);
}

namespace {

// Entity references contribute nothing to a text here; in another document they would name a
// declaration it lacks, so copies lose them.
void drop_entity_refs(xmlNode* node) {
    for (xmlNode* n = node->children; n != nullptr;) {
        xmlNode* next = n->next;
        if (n->type == XML_ENTITY_REF_NODE) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else {
            drop_entity_refs(n);
        }
        n = next;
    }
}

}  // namespace

void Element::append_child_nodes(const Element& source, std::string_view skip_tag) {
    bool skipping = true;  // text before the first node follows no produced node
    for (xmlNode* n = source.node_->children; n != nullptr; n = n->next) {
        if (is_text(n) || n->type == XML_ENTITY_REF_NODE) {
            // A reference would name a declaration the target document lacks.
            if (skipping || n->type == XML_ENTITY_REF_NODE) continue;
        } else {
            skipping = n->type == XML_ELEMENT_NODE && str(n->name) == skip_tag;
            if (skipping) continue;
        }
        xmlNode* copy = xmlDocCopyNode(n, node_->doc, 1);
        if (copy == nullptr) throw std::bad_alloc();
        drop_entity_refs(copy);
        xmlAddChild(node_, copy);  // may merge a text copy into the text before it
    }
}

void Element::remove(Element child) {
    if (!child || child.node_->parent != node_) return;
    xmlUnlinkNode(child.node_);
    xmlFreeNode(child.node_);
}

namespace {

void on_xpath_error(void* user, xmlError* error) {
    auto* message = static_cast<std::string*>(user);
    if (message->empty() && error != nullptr && error->message != nullptr) {
        *message = error->message;
        while (!message->empty() && message->back() == '\n') message->pop_back();
    }
}

std::unique_ptr<xmlXPathObject, XPathObjFree> evaluate(xmlNode* node, std::string_view expr) {
    ensure_init();
    std::unique_ptr<xmlXPathContext, XPathCtxtFree> ctx(xmlXPathNewContext(node->doc));
    if (!ctx) throw std::bad_alloc();
    ctx->node = node;
    std::string message;
    ctx->userData = &message;
    ctx->error = &on_xpath_error;
    const std::string e(expr);
    std::unique_ptr<xmlXPathObject, XPathObjFree> result(xmlXPathEvalExpression(xc(e), ctx.get()));
    if (!result) throw XPathError("Invalid XPath expression " + e + ": " + message);
    return result;
}

}  // namespace

std::vector<Element> Element::xpath(std::string_view expr) const {
    auto result = evaluate(node_, expr);
    std::vector<Element> out;
    if (result->type != XPATH_NODESET || result->nodesetval == nullptr) return out;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        xmlNode* n = result->nodesetval->nodeTab[i];
        if (n != nullptr && n->type == XML_ELEMENT_NODE) out.emplace_back(n);
    }
    return out;
}

std::vector<std::string> Element::xpath_strings(std::string_view expr) const {
    auto result = evaluate(node_, expr);
    std::vector<std::string> out;
    if (result->type == XPATH_NODESET) {
        if (result->nodesetval == nullptr) return out;
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            std::unique_ptr<xmlChar, XmlCharFree> v(
                xmlXPathCastNodeToString(result->nodesetval->nodeTab[i]));
            out.push_back(str(v.get()));
        }
        return out;
    }
    std::unique_ptr<xmlChar, XmlCharFree> v(xmlXPathCastToString(result.get()));
    out.push_back(str(v.get()));
    return out;
}

std::string Element::to_string(const SerializeOptions& options) const {
    return save(node_->doc, node_, options);
}

// -------------------------------------------------------------------------- ElementTree

ElementTree::ElementTree(std::string_view root_tag) {
    ensure_init();
    doc_.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!doc_) throw std::bad_alloc();
    xmlNode* root = xmlNewDocNode(doc_.get(), nullptr, xc(std::string(root_tag)), nullptr);
    if (root == nullptr) throw std::bad_alloc();
    xmlDocSetRootElement(doc_.get(), root);
}

ElementTree ElementTree::parse_file(const std::filesystem::path& path, std::size_t max_bytes) {
    std::string text;
    try {
        text = helpers::atomic_file::read_file(path, max_bytes);
    } catch (const helpers::atomic_file::ReadError& e) {
        throw IOError(e.what());
    }
    return ElementTree(parse_memory(text, path.string()));
}

ElementTree ElementTree::parse_text(std::string_view text, std::string_view name) {
    return ElementTree(parse_memory(text, std::string(name)));
}

ElementTree ElementTree::parse_text_verbatim(std::string_view text) {
    return ElementTree(parse_memory(text, "text", {.keep_blanks = true, .keep_cdata = true}));
}

ElementTree ElementTree::parse_text(std::string_view text, std::string_view name,
                                    const ParseOptions& options) {
    return ElementTree(parse_memory(text, std::string(name), options));
}

Element ElementTree::root() const {
    if (!doc_) return Element();
    return Element(xmlDocGetRootElement(doc_.get()));
}

std::string ElementTree::to_string(const SerializeOptions& options) const {
    return save(doc_.get(), nullptr, options);
}

void ElementTree::write(const std::filesystem::path& path, const SerializeOptions& options) const {
    helpers::atomic_file::replace_file(path, to_string(options));
}

namespace {

bool tag_holds_pass(std::string_view tag) {
    return helpers::text_forms::ascii_lower(tag).find("pass") != std::string::npos;
}

}  // namespace

std::string mask_password_texts(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('>', open);
        if (close == std::string_view::npos) break;
        out.append(text.substr(pos, close + 1 - pos));
        pos = close + 1;
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        if (inside.empty() || inside.front() == '/' || inside.front() == '!' ||
            inside.front() == '?' || inside.back() == '/') {
            continue;  // closing tags, comments, declarations and empty elements hold no text
        }
        const std::size_t end_of_name = inside.find_first_of(" \t\r\n");
        if (!tag_holds_pass(inside.substr(0, end_of_name))) continue;
        const std::size_t next = text.find('<', pos);
        if (next != pos) out += "***";
        pos = next == std::string_view::npos ? text.size() : next;
    }
    if (pos < text.size()) out.append(text.substr(pos));
    return out;
}

// -------------------------------------------------------------------- IncrementalReader

namespace {

// A push parser's context with the document its declarations went into.
struct PushCtxtFree {
    void operator()(xmlParserCtxt* c) const {
        if (c->myDoc != nullptr) xmlFreeDoc(c->myDoc);
        xmlFreeParserCtxt(c);
    }
};

}  // namespace

// The push parser only finds where the document ends and sees early that bytes cannot be one; it
// builds no elements. Every verdict is the whole parse's (judge) of the bytes read: the tree of
// the bytes up to the root's end, or the error of the bytes so far once the bytes that follow
// cannot change it. So a reply read in pieces is the reply read whole, its error included.
struct IncrementalReader::Impl : ErrorCollector {
    std::unique_ptr<xmlParserCtxt, PushCtxtFree> ctxt;
    xmlSAXHandler sax{};
    std::size_t max_bytes = 0;
    std::string bytes;                 // everything fed so far, capped at max_bytes
    std::size_t pushed = 0;            // how many of them the push parser has seen
    std::size_t force_at = 64 * 1024;  // push whatever there is once this many bytes are in
    MarkupGuard guard;
    std::optional<MarkupGuard::Found> beyond;  // markup past the guard's bounds, never pushed
    int depth = 0;
    long end = -1;  // the offset just past the root element's end tag, once read
    // The push parser failed here; the whole parse's error waits for the bytes that follow.
    std::optional<std::size_t> failed_at;
    bool done = false;
    bool refused = false;
    std::optional<ElementTree> tree;  // until taken

    static Impl& of(void* ctx) {
        auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
        return *static_cast<Impl*>(static_cast<ErrorCollector*>(ctxt->_private));
    }

    static void start(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int,
                      const xmlChar**, int, int, const xmlChar**) {
        ++of(ctx).depth;
    }

    static void end_element(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
        Impl& impl = of(ctx);
        if (--impl.depth == 0) {
            // The root has closed: the document is whole, and whatever follows is not ours. The
            // offset counts bytes as fed, before any conversion from the document's encoding.
            auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
            impl.end = xmlByteConsumed(ctxt);
            xmlStopParser(ctxt);
        }
    }

    static void ignore_text(void*, const xmlChar*, int) {}
    static void ignore_reference(void*, const xmlChar*) {}
    static void ignore_instruction(void*, const xmlChar*, const xmlChar*) {}

    // Gives the push parser the guarded bytes it has not seen, in one piece that ends after a
    // whole construct. libxml2's push parser looks back over a construct it waits in on every
    // piece that might end it, which costs the square of a long comment's or tag's length; and
    // it miscounts its consumed bytes once more than 32,000 follow the root's end, so the piece
    // stops at the root's end as the guard sees it. A construct that never seems to end is
    // pushed all the same each time the bytes double, which keeps the cost linear.
    void push(bool all = false) {
        std::size_t limit = guard.safe_end();
        if (all || bytes.size() >= force_at) {
            limit = bytes.size();
            force_at = 2 * bytes.size();
        }
        if (const auto root = guard.root_end(); root && *root > pushed)
            limit = std::min(limit, *root);
        if (beyond) limit = std::min(limit, beyond->offset);
        // libxml2 takes an int length.
        while (pushed < limit && end < 0 && !failed_at) {
            const std::size_t n = std::min<std::size_t>(limit - pushed, INT_MAX / 2);
            xmlParseChunk(ctxt.get(), bytes.data() + pushed, static_cast<int>(n), 0);
            pushed += n;
            if (end < 0 && !ctxt->wellFormed) failed_at = pushed;
        }
    }

    // The verdict of the whole parse: the tree, or its error.
    void settle(Outcome outcome) {
        ctxt.reset();
        if (!outcome.doc) {
            refused = true;
            outcome.error.raise();
        }
        tree.emplace(std::move(outcome.doc));
        done = true;
    }

    // The push parser failed on the bytes so far. The whole parse of them fails too, and its
    // error is the document's unless it stood at their end, where the bytes still to come could
    // change it; then the verdict waits for some of them (`final` once no more wait).
    void judge_failure(bool final) {
        const std::size_t upto = final ? bytes.size() : *failed_at;
        if (!final && bytes.size() >= *failed_at + ERROR_CONTEXT_BYTES) return judge_failure(true);
        Outcome outcome = judge(std::string_view(bytes).substr(0, upto), "reply");
        if (final || outcome.settled()) settle(std::move(outcome));
    }

    // Markup past the guard's bounds came before the root ended: the whole parse's verdict.
    void judge_beyond() { settle(judge(bytes, "reply")); }

    // Parses the document's bytes whole, once, and lets the push parser go.
    void finish() {
        if (end <= 0 || static_cast<std::size_t>(end) > bytes.size()) {
            refused = true;
            throw ParseError("The end of the document could not be placed in its bytes");
        }
        settle(judge(std::string_view(bytes).substr(0, static_cast<std::size_t>(end)), "reply"));
    }
};

IncrementalReader::IncrementalReader(std::size_t max_bytes) : impl_(std::make_unique<Impl>()) {
    ensure_init();
    impl_->max_bytes = max_bytes;
    xmlSAXVersion(&impl_->sax, 2);
    // Declarations still go into the parser's own document (it needs them to tell a declared
    // entity from an undeclared one); the content is only walked.
    impl_->sax.startElementNs = &Impl::start;
    impl_->sax.endElementNs = &Impl::end_element;
    impl_->sax.characters = &Impl::ignore_text;
    impl_->sax.ignorableWhitespace = &Impl::ignore_text;
    impl_->sax.cdataBlock = &Impl::ignore_text;
    impl_->sax.reference = &Impl::ignore_reference;
    impl_->sax.processingInstruction = &Impl::ignore_instruction;
    impl_->sax.comment = nullptr;
    impl_->sax.serror = &on_structured_error;
    impl_->sax.error = &ignore_message;
    impl_->sax.warning = &ignore_message;
    impl_->ctxt.reset(xmlCreatePushParserCtxt(&impl_->sax, nullptr, nullptr, 0, "reply"));
    if (!impl_->ctxt) throw std::bad_alloc();
    impl_->ctxt->_private = static_cast<ErrorCollector*>(impl_.get());
    impl_->ctxt->vctxt.error = &ignore_message;
    impl_->ctxt->vctxt.warning = &ignore_message;
    // HUGE lifts the push parser's own limits, its 10 MB look-ahead among them; the whole parse
    // that gives every verdict keeps its limits, so nothing larger is accepted.
    xmlCtxtUseOptions(impl_->ctxt.get(), XML_PARSE_NONET | XML_PARSE_HUGE);
}

IncrementalReader::~IncrementalReader() = default;

bool IncrementalReader::feed(std::string_view bytes) {
    Impl& impl = *impl_;
    if (impl.done) return true;
    if (impl.refused) throw ParseError("The document's bytes have already been refused");
    if (bytes.size() > impl.max_bytes - impl.bytes.size()) {
        impl.refused = true;
        throw TooLargeError("The document is larger than " + std::to_string(impl.max_bytes) +
                            " bytes");
    }
    impl.bytes.append(bytes);
    if (!impl.beyond) impl.beyond = impl.guard.feed(bytes);
    if (impl.failed_at) {
        impl.judge_failure(false);
    } else {
        impl.push();
        if (impl.end >= 0)
            impl.finish();
        else if (impl.failed_at)
            impl.judge_failure(false);
    }
    if (!impl.done && impl.beyond && !impl.failed_at) impl.judge_beyond();
    return impl.done;
}

bool IncrementalReader::end_of_input() {
    Impl& impl = *impl_;
    if (impl.done) return true;
    if (impl.refused) throw ParseError("The document's bytes have already been refused");
    if (!impl.failed_at) {
        impl.push(true);
        if (impl.end >= 0) impl.finish();
    }
    if (impl.failed_at) impl.judge_failure(true);
    return impl.done;
}

bool IncrementalReader::complete() const { return impl_->done; }

ElementTree IncrementalReader::take() {
    if (!impl_->tree)
        throw ParseError(impl_->done ? "The reader has already handed out its document"
                                     : "Document is not complete");
    ElementTree tree = std::move(*impl_->tree);
    impl_->tree.reset();
    return tree;
}

}  // namespace vorpel_helpers::xml
