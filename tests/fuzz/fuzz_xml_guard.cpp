// The markup guard against libxml2 itself: for every input libxml2 reads as well-formed, what the
// guard counted (attributes of one start tag, namespaces in scope, DTD attribute definitions and
// declarations, distinct names) is at least what libxml2 built. Less is a hole: libxml2 read more
// than the guard saw, and a document past a bound would reach it.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vorpel_helpers/xml_guard.h"

namespace guard = vorpel_helpers::xml_guard;

namespace {

// A null pointer becomes empty text, so nodes without a name or namespaces without an address can
// be recorded unchecked; the harness takes the empty entry out of the set before it compares
// sizes.
std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The prefix is part of the name, so p:a and q:a count as two names even when both prefixes stand
// for one namespace. A default namespace has a null prefix and yields the bare name.
std::string qualified(const xmlNode* node) {
    return node->ns != nullptr && node->ns->prefix != nullptr
               ? str(node->ns->prefix) + ":" + str(node->name)
               : str(node->name);
}

std::string qualified(const xmlAttr* attr) {
    return attr->ns != nullptr && attr->ns->prefix != nullptr
               ? str(attr->ns->prefix) + ":" + str(attr->name)
               : str(attr->name);
}

// What the tree holds, counted as the guard counts.
struct Built {
    // The largest number found on a single element, not a sum over the document; namespace
    // declarations count as attributes here.
    std::size_t start_tag_attributes = 0;
    // The largest sum of declarations along one path from the root down; a prefix declared again
    // further down counts again.
    std::size_t namespaces_in_scope = 0;
    std::size_t declared_attributes = 0;
    std::size_t declarations = 0;
    // One set shared by the DTD walk and the tree walk, so a name that occurs in both counts once.
    std::set<std::string> names;
};

// Adds the direct children of the internal subset to the totals. A document without a DOCTYPE
// gives a null subset and leaves them at zero.
void walk_subset(const xmlDtd* dtd, Built& built) {
    if (dtd == nullptr) return;
    for (const xmlNode* node = dtd->children; node != nullptr; node = node->next) {
        if (node->type == XML_ATTRIBUTE_DECL) ++built.declared_attributes;
        if (node->type == XML_ELEMENT_DECL || node->type == XML_ENTITY_DECL) ++built.declarations;
        if (node->type == XML_ELEMENT_DECL || node->type == XML_ATTRIBUTE_DECL ||
            node->type == XML_ENTITY_DECL)
            built.names.insert(str(node->name));
    }
}

// Visits the elements with an explicit stack, so deep nesting costs heap and not call stack. Each
// entry carries the namespaces its ancestors declared: under a root with two declarations, a child
// with one more has three in scope, its plain sibling two.
void walk(const xmlNode* root, Built& built) {
    struct Open {
        const xmlNode* node;
        std::size_t in_scope;
    };
    std::vector<Open> stack{{root, 0}};
    while (!stack.empty()) {
        const Open open = stack.back();
        stack.pop_back();
        const xmlNode* node = open.node;
        if (node->type == XML_ENTITY_REF_NODE || node->type == XML_PI_NODE)
            built.names.insert(str(node->name));
        // This also keeps the walk out of entity references, whose children pointer leads to the
        // entity's declaration and not to content of the tree.
        if (node->type != XML_ELEMENT_NODE) continue;
        built.names.insert(qualified(node));
        std::size_t attributes = 0;
        std::size_t declared = 0;
        // libxml2 keeps xmlns declarations apart from the other attributes, so both lists are
        // added up. For <a xmlns:p="u" p:x="1" y="2"> that makes three attributes, one declaration
        // and the names a, u, p:x and y.
        for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
            ++attributes;
            ++declared;
            built.names.insert(str(ns->href));
        }
        for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
            ++attributes;
            built.names.insert(qualified(attr));
            // Entities are not substituted, so an attribute value is a list of text and reference
            // nodes, and the references bring names of their own.
            for (const xmlNode* part = attr->children; part != nullptr; part = part->next)
                if (part->type == XML_ENTITY_REF_NODE) built.names.insert(str(part->name));
        }
        const std::size_t in_scope = open.in_scope + declared;
        built.start_tag_attributes = std::max(built.start_tag_attributes, attributes);
        built.namespaces_in_scope = std::max(built.namespaces_in_scope, in_scope);
        for (const xmlNode* child = node->children; child != nullptr; child = child->next)
            stack.push_back({child, in_scope});
    }
}

void ignore_message(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, &ignore_message);
        return true;
    }();
    (void)quiet;
    // xmlReadMemory takes the size as an int; a larger one would not survive the cast.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // With each bound at the largest value the guard counts without stopping at one.
    guard::Guard counting({none, none, none, none, none});
    if (counting.feed(fuzz::text_of(data, size))) return 0;  // bytes it refuses to read at all
    const guard::Counts counted = counting.counts();

    // As the whole parse reads: no network, no entity substitution, no DTD loading.
    xmlDoc* doc =
        xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS |
                          XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return 0;
    Built built;
    walk_subset(xmlGetIntSubset(doc), built);
    if (const xmlNode* root = xmlDocGetRootElement(doc)) walk(root, built);
    xmlFreeDoc(doc);
    // The tree is already freed here, which is fine because Built holds copies of the names.
    built.names.erase("");

    if (built.start_tag_attributes > counted.start_tag_attributes)
        fuzz::finding("libxml2 built more attributes on one element than the guard counted");
    if (built.namespaces_in_scope > counted.namespaces_in_scope)
        fuzz::finding("libxml2 had more namespaces in scope than the guard counted");
    if (built.declared_attributes > counted.declared_attributes)
        fuzz::finding("libxml2 built more attribute definitions than the guard counted");
    if (built.declarations > counted.declarations)
        fuzz::finding("libxml2 built more DTD declarations than the guard counted");
    if (built.names.size() > counted.distinct_names)
        fuzz::finding("libxml2 built more distinct names than the guard counted");
    return 0;
}
