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
#include "vorpel_helpers/xml_guard.h"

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
    // NODICT: texts and values stay out of the name table, whose chains grow with its count.
    int options = XML_PARSE_NONET | XML_PARSE_NODICT;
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

// The whole parse of `text`, whose bytes a guard has read (all of them, or more) and found
// `refused`. Markup past the guard's bounds is never given to libxml2: the document is then
// refused with the guard's words, unless the parser fails for good on the bytes before that
// markup, as it would have failed before reaching it. A guard that found markup only after
// more bytes than `text` holds would have found nothing in `text`.
Outcome judge_guarded(std::string_view text, const std::string& name, const ParseOptions& options,
                      const std::optional<xml_guard::Refusal>& refused) {
    if (!refused || refused->seen > text.size()) return libxml_parse(text, name, options);
    const std::string_view prefix = text.substr(0, refused->prefix_end);
    Outcome before = libxml_parse(prefix, name, options);
    // The parser fails before the markup, or at its '<' when it comes after the root.
    if (!before.doc &&
        (before.error.code == XML_ERR_DOCUMENT_END ||
         prefix.size() - std::min(prefix.size(), before.error.unread) < refused->offset))
        return before;
    Outcome outcome;
    outcome.error.message = refused->message;
    outcome.error.bound = refused->bound;
    return outcome;
}

Outcome judge(std::string_view text, const std::string& name, const ParseOptions& options = {}) {
    xml_guard::Guard guard({.distinct_names = options.max_distinct_names});
    const auto refused = guard.feed(text);
    return judge_guarded(text, name, options, refused);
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
    // Reads every byte once as it comes; the whole parse of the document trusts its verdict.
    xml_guard::Guard guard;
    std::optional<xml_guard::Refusal> beyond;  // markup past the guard's bounds, never pushed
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

    // The whole parse of bytes the guard has read already: its verdict stands for them.
    Outcome judge_read(std::string_view text) const {
        return judge_guarded(text, "reply", {}, beyond);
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
        Outcome outcome = judge_read(std::string_view(bytes).substr(0, upto));
        if (final || outcome.settled()) settle(std::move(outcome));
    }

    // Markup past the guard's bounds came before the root ended: the whole parse's verdict.
    void judge_beyond() { settle(judge_read(bytes)); }

    // Parses the document's bytes whole, once, and lets the push parser go.
    void finish() {
        if (end <= 0 || static_cast<std::size_t>(end) > bytes.size()) {
            refused = true;
            throw ParseError("The end of the document could not be placed in its bytes");
        }
        settle(judge_read(std::string_view(bytes).substr(0, static_cast<std::size_t>(end))));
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
