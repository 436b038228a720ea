/*
 * Queries an update server once per channel and keeps the channel whose reply names the newest
 * version. A reply body passes through the lenient HTML parser, its first non-blank text is taken
 * out, and that text must open with a section header before it is read as INI settings. Exceptions
 * from these steps are not caught here, so one unreadable 200 reply ends the whole query.
 */
#include "helpers/update_query.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

#include "vorpel_helpers/exceptions.h"

namespace helpers::update_query {

namespace {

// Lets a unique_ptr release the whole tree on every return path; first_text hands out copies, so
// no result points into it.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// The first text, comment or document type below `node`, in document order.
std::optional<std::string> first_text(xmlNode* node) {
    // The loop walks siblings and the recursion walks children, which together give document
    // order.
    for (; node != nullptr; node = node->next) {
        std::string text;
        switch (node->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
                if (node->content != nullptr) text = reinterpret_cast<const char*>(node->content);
                break;
            // "<!DOCTYPE html>" yields "html", which later fails the section header test.
            case XML_DTD_NODE:
                if (node->name != nullptr) text = reinterpret_cast<const char*>(node->name);
                break;
            default:
                break;
        }
        if (!blank(text)) return text;
        if (node->type == XML_ELEMENT_NODE) {
            if (auto inner = first_text(node->children)) return inner;
        }
    }
    return std::nullopt;
}

// True when the first line that is neither blank nor a comment opens a section.
bool starts_with_section_header(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the same text would be scanned
        // forever. A "\r\n" pair just adds an empty line, skipped below.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto first = line.find_first_not_of(" \t\f\v");
        if (first == std::string_view::npos) continue;
        if (line[first] == '#' || line[first] == ';') continue;
        // A header holds a name: "[]" is not one.
        return line[first] == '[' && line.find(']', first + 2) != std::string_view::npos;
    }
    return false;
}

}  // namespace

std::string reply_text(std::string_view body, const std::string& charset) {
    if (blank(body)) return {};
    // The parser takes an int length, so a larger body is cut at INT_MAX. HTML_PARSE_NODEFDTD
    // matters: a doctype added by the parser would come first in the tree, and first_text would
    // return its name instead of the reply's text.
    std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(body.data(), static_cast<int>(std::min<std::size_t>(body.size(), INT_MAX)),
                       nullptr, charset.empty() ? nullptr : charset.c_str(),
                       HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | HTML_PARSE_RECOVER |
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    if (!doc) return {};
    return first_text(doc->children).value_or("");
}

UpdateReply UpdateReply::parse(std::string_view body, const std::string& charset) {
    const std::string text = reply_text(body, charset);
    if (!starts_with_section_header(text)) {
        throw MissingSectionHeaderError("The update reply does not begin with a section header.");
    }
    helpers::conf::SettingsDocument doc(helpers::conf::KeyCase::folded, false);
    doc.read_string(text, "the update reply");
    return UpdateReply(std::move(doc));
}

std::string UpdateReply::value(std::string_view key) const {
    if (!doc_.has_section("update")) {
        throw vorpel_helpers::exceptions::UpdateError(
            "The update reply has no section \"update\".");
    }
    if (!doc_.has_option("update", key)) {
        throw vorpel_helpers::exceptions::UpdateError("The update reply has no key \"" +
                                                      std::string(key) + "\".");
    }
    // A key without a value reads as empty text, which version() then rejects with a VersionError.
    return doc_.get("update", key).value_or("");
}

update_version::Version UpdateReply::version() const {
    return update_version::Version::parse(value("ver"));
}

NewestChannel get_newest_channel(const std::string& url, const std::vector<std::string>& channels,
                                 const update_http::Limits& limits) {
    NewestChannel best;
    for (const auto& channel : channels) {
        const auto reply = update_http::get(
            update_http::encode_url(url + "&ch=" + update_http::encode_query_value(channel)),
            limits);
        // Any other status skips the channel silently; if all are skipped, both members of the
        // result stay empty.
        if (reply.status != 200) continue;
        const auto version = UpdateReply::parse(reply.body, reply.charset).version();
        // Strictly greater, so with 1.2 followed by 1.2.0 the earlier channel stays.
        if (!best.version || version > *best.version) {
            best.version = version;
            best.channel = channel;
        }
    }
    return best;
}

}  // namespace helpers::update_query
