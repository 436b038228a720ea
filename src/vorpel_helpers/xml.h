#pragma once
// Small RAII layer over libxml2: a tree that owns its document and non-owning element handles.
// Parsing never touches the network, never substitutes entities and never loads a DTD, so a
// document from a file or a peer cannot reach outside itself. Blank text between elements and
// comments are dropped while parsing, the form every reader of our XML expects.
#include <libxml/tree.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorpel_helpers/xml_guard.h"

namespace vorpel_helpers::xml {

// The file could not be read (missing, unreadable, too large).
class IOError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text is not well-formed XML; what() is the parser's description with line and column.
class ParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An XPath expression that does not compile or evaluate.
class XPathError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A reply or document larger than its reader allows.
class TooLargeError : public ParseError {
  public:
    using ParseError::ParseError;
};

// A document refused because its markup passes one of the bounds below, which keep every parse
// linear in its size; what() names the bound ("... holds more than 1000 attributes ...").
class BoundError : public ParseError {
  public:
    using ParseError::ParseError;
};

// Bounds on markup that libxml2 reads at a cost growing faster than its count (see xml_guard.h);
// a document past any of them is refused (BoundError) before libxml2 reads that markup.
inline constexpr std::size_t MAX_START_TAG_ATTRIBUTES = xml_guard::MAX_START_TAG_ATTRIBUTES;
inline constexpr std::size_t MAX_NAMESPACES_IN_SCOPE = xml_guard::MAX_NAMESPACES_IN_SCOPE;
inline constexpr std::size_t MAX_DECLARED_ATTRIBUTES = xml_guard::MAX_DECLARED_ATTRIBUTES;
inline constexpr std::size_t MAX_DISTINCT_NAMES = xml_guard::MAX_DISTINCT_NAMES;
inline constexpr std::size_t MAX_DECLARATIONS = xml_guard::MAX_DECLARATIONS;

// How text is parsed. The defaults are the form every reader of our configurations expects.
struct ParseOptions {
    // Keep whitespace-only text and comments, as libxml2 does by default.
    bool keep_blanks = false;
    // Read the bytes as UTF-8 whatever their declaration names.
    bool force_utf8 = false;
    // Keep CDATA sections as they are instead of plain text.
    bool keep_cdata = false;
    // The bound on distinct names, for a kind of document that names each of its entries.
    std::size_t max_distinct_names = MAX_DISTINCT_NAMES;
};

struct DocFree {
    void operator()(xmlDoc* doc) const;
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

struct SerializeOptions {
    bool pretty = false;       // indent nested elements by two blanks
    bool declaration = false;  // start with <?xml version="1.0" encoding="..."?>
    std::string encoding = "UTF-8";
};

// A handle on one element of a tree. It does not own the node: it is valid while its tree
// lives and the element has not been removed. A default-made handle is empty (false).
class Element {
  public:
    Element() = default;
    explicit Element(xmlNode* node);

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Element& other) const { return node_ == other.node_; }
    xmlNode* node() const { return node_; }

    // The local name: "y" for <x:y> whose prefix is declared.
    std::string tag() const;
    // The tag as written, its namespace prefix included: "x:y".
    std::string written_tag() const;
    // The text before the first child element (character data and CDATA, joined); absent for
    // an element with no such text, as in <a/> or <a><b/>x</a>.
    std::optional<std::string> text() const;
    // Replaces the leading text; an absent value removes it. Child elements stay.
    void set_text(const std::optional<std::string>& text);

    std::optional<std::string> get(std::string_view name) const;  // attribute value
    void set(std::string_view name, std::string_view value);
    void remove_attribute(std::string_view name);
    std::vector<std::pair<std::string, std::string>> attributes() const;  // document order

    std::vector<Element> children() const;     // element children, document order
    Element parent() const;                    // empty for the root
    Element find(std::string_view tag) const;  // first child with that tag
    std::vector<Element> findall(std::string_view tag) const;
    std::optional<std::string> findtext(std::string_view tag) const;  // text of find(tag)

    // Appends a new child element, optionally with text, and returns it.
    Element append(std::string_view tag, const std::optional<std::string>& text = std::nullopt);
    // Appends a deep copy of `other` (from any tree) and returns the copy.
    Element append_copy(const Element& other);
    // Appends copies of the child nodes of `source` (elements, comments, processing
    // instructions), each with the text that follows it up to the next node, in document
    // order; child elements tagged `skip_tag` are left out with the text that follows them.
    void append_child_nodes(const Element& source, std::string_view skip_tag);
    // Unlinks and frees a child element; the handle `child` is invalid afterwards.
    void remove(Element child);

    // XPath evaluated with this element as the context node.
    // Element nodes of the resulting node-set, in document order.
    std::vector<Element> xpath(std::string_view expr) const;
    // String values: one per node of a node-set (an attribute's value, a text, an element's
    // whole text content), or the single value of a string, number or boolean result.
    std::vector<std::string> xpath_strings(std::string_view expr) const;

    std::string to_string(const SerializeOptions& options = {}) const;

  private:
    xmlNode* node_ = nullptr;
};

// Owns one XML document.
class ElementTree {
  public:
    ElementTree() = default;
    // A new document whose root element is `root_tag`.
    explicit ElementTree(std::string_view root_tag);
    explicit ElementTree(DocPtr doc) : doc_(std::move(doc)) {}

    static constexpr std::size_t DEFAULT_MAX_FILE_BYTES = 64u * 1024u * 1024u;

    // Reads and parses a file. IOError when it cannot be read or exceeds `max_bytes`;
    // ParseError when it is not well-formed.
    static ElementTree parse_file(const std::filesystem::path& path,
                                  std::size_t max_bytes = DEFAULT_MAX_FILE_BYTES);
    // Parses text (UTF-8 unless its declaration says otherwise). ParseError on a fault;
    // `name` appears in nothing but libxml2's own bookkeeping.
    static ElementTree parse_text(std::string_view text, std::string_view name = "text");
    // Parses text keeping what parse_text drops: comments, processing instructions, blank text
    // and CDATA sections. Still no network, no entity substitution and no DTD loading.
    static ElementTree parse_text_verbatim(std::string_view text);
    static ElementTree parse_text(std::string_view text, std::string_view name,
                                  const ParseOptions& options);

    explicit operator bool() const { return doc_ != nullptr; }
    Element root() const;
    xmlDoc* doc() const { return doc_.get(); }

    std::string to_string(const SerializeOptions& options = {.declaration = true}) const;
    // Writes the document through a temporary file in the same folder, renamed over `path`.
    void write(const std::filesystem::path& path,
               const SerializeOptions& options = {.pretty = true, .declaration = true}) const;

  private:
    DocPtr doc_;
};

// The XML text with the content of every element whose tag holds "pass" (any letter case)
// replaced by "***", for logging text that may not even parse.
std::string mask_password_texts(std::string_view text);
// Reads one document from bytes that arrive in pieces (a reply with no length and no end
// marker ends where its document ends). libxml2's push parser, fed each piece once, finds that
// end and sees early what cannot be a document; every verdict is then what parse_text gives: the
// tree of the bytes up to the end of the root element (bytes after it are ignored), or the error
// parse_text gives for the bytes read, once the bytes that follow cannot change it.
class IncrementalReader {
  public:
    explicit IncrementalReader(std::size_t max_bytes = ElementTree::DEFAULT_MAX_FILE_BYTES);
    ~IncrementalReader();
    IncrementalReader(const IncrementalReader&) = delete;
    IncrementalReader& operator=(const IncrementalReader&) = delete;

    // Feeds the next piece; true once a complete document has been read. ParseError with
    // parse_text's message when the bytes cannot be the start of a well-formed document, or when
    // the complete document is refused by parse_text; TooLargeError past `max_bytes`.
    bool feed(std::string_view bytes);
    // No more bytes come. True when a document was read; ParseError with parse_text's message
    // when the bytes read hold an error whose message waited for more of them; false when they
    // stop inside a document without one.
    bool end_of_input();
    bool complete() const;
    // The document once complete (then the reader is spent); ParseError before.
    ElementTree take();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorpel_helpers::xml
