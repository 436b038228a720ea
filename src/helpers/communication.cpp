/*
 * Builds request frames, exchanges them over a TcpClient and turns replies into XML trees or plain
 * values. form_message writes a frame as text; the two conf uploads parse such an empty frame
 * back, append to its tree and serialize that. On the way in, get_xml_response reads until the
 * peer closes and then parses, while read_document feeds each piece to a reader and stops as soon
 * as the document is whole. Faults travel as exceptions, except that a connection that cannot be
 * made is reported through a callback and an empty result.
 */
#include "helpers/communication.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>

#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace helpers::communication {

namespace {

constexpr char FRAME_ROOT[] = "i-message";
constexpr char FRAME_TYPE[] = "type";
constexpr char CONFS[] = "confs";
constexpr char DELETE[] = "delete";

// The code point of the UTF-8 sequence at `at`, which the caller has checked; `at` moves on.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three
    // or four bytes. For C3 A9, `extra` is 1, the lead gives 3, and 3 * 64 + 0x29 is 0xE9.
    char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    ++at;
    for (; extra > 0; --extra, ++at)
        value = (value << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
    return value;
}

// Text for an element or attribute value: & < > (and " in attributes) as entities, every
// character outside ASCII as a numeric reference.
std::string escape(std::string_view text, bool attribute) {
    // Must come first: next_code_point trusts the lead byte and would read past the end of a
    // sequence that is cut short.
    if (!text_forms::is_valid_utf8(text))
        throw std::invalid_argument("A request value is not UTF-8 text.");
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Goes by code points rather than bytes, so that a two-byte character such as U+00E9
        // becomes one reference with the number 233, not two.
        const char32_t c = next_code_point(text, at);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"' && attribute)
            out += "&quot;";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
    return out;
}

// Names go into a frame unescaped, so each argument, conf and deletion name passes here before it
// is written. The message repairs the name before cutting it, because cut_text relies on lead
// bytes.
void require_name(const std::string& name) {
    if (!is_element_name(name))
        throw std::invalid_argument("\"" + cut_text(to_valid_utf8(name), 100) +
                                    "\" is not a valid element name.");
}

// With ASCII as the encoding, libxml2 writes characters outside it as numeric references, as
// escape does for the frames built as text.
std::string serialize_frame(const xml::Element& frame) {
    return frame.to_string({.pretty = false, .declaration = false, .encoding = "ASCII"});
}

// Parsing the output of form_message gives the uploads the same root and type attribute as the
// other commands.
xml::ElementTree conf_frame() { return parse_reply(form_message({}, CMD_CONF)); }

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // "=" also ends here, so a caller that cares about padding has to test for it first.
    return -1;
}

// Python's repr of a text in single quotes, enough for attribute names and values.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// Attributes a="1" and b="2" give {'a': '1', 'b': '2'}; an element without attributes gives {}.
std::string attribute_text(const xml::Element& item) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : item.attributes()) {
        if (!first) out += ", ";
        first = false;
        out += quoted(name) + ": " + quoted(value);
    }
    return out + "}";
}

}  // namespace

bool is_element_name(std::string_view name) {
    if (name.empty()) return false;
    // libxml2 accepts letters outside ASCII in names, so these are ruled out before it is asked.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    // The copy provides the terminating zero that libxml2 needs and a string_view does not
    // promise.
    const std::string text(name);
    return xmlValidateName(reinterpret_cast<const xmlChar*>(text.c_str()), 0) == 0;
}

std::string form_message(const Arguments& info, std::string_view typ) {
    std::string out =
        std::string("<") + FRAME_ROOT + " " + FRAME_TYPE + "=\"" + escape(typ, true) + "\">";
    for (const auto& [name, value] : info) {
        require_name(name);
        out += "<" + name + ">" + escape(value, false) + "</" + name + ">";
    }
    return out + "</" + FRAME_ROOT + ">";
}

std::string conf_message_xml(const xml::Element& conf) {
    xml::ElementTree frame = conf_frame();
    frame.root().append_copy(conf);
    return serialize_frame(frame.root());
}

std::string deletion_name(const std::string& kind) {
    // The first entry with this kind wins.
    for (const auto& [module_kind, conf_name] : vorpel_helpers::i_conf_manager::module_mapping())
        if (module_kind == kind) return conf_name;
    return kind;
}

std::string conf_message_toml(const std::vector<std::pair<std::string, std::string>>& confs,
                              const std::vector<std::pair<std::string, std::string>>& deletions) {
    xml::ElementTree frame = conf_frame();
    // Both <delete> and <confs> are written even when their lists are empty.
    xml::Element deleted = frame.root().append(DELETE);
    for (const auto& [kind, name] : deletions) {
        const std::string child = deletion_name(kind);
        // Checked after the mapping, since the mapped name is the one that becomes the element.
        require_name(child);
        deleted.append(child, name.empty() ? std::nullopt : std::optional<std::string>(name));
    }
    xml::Element confs_element = frame.root().append(CONFS);
    for (const auto& [conf_name, text] : confs) {
        require_name(conf_name);
        if (!text_forms::is_valid_utf8(text))
            throw std::invalid_argument("The configuration " + conf_name + " is not UTF-8 text.");
        // An empty document is an empty element, written self-closing.
        confs_element.append(conf_name,
                             text.empty() ? std::nullopt : std::optional<std::string>(text));
    }
    return serialize_frame(frame.root());
}

xml::ElementTree parse_reply(std::string_view bytes) {
    // Tested before the parser runs, so an oversized reply costs no tree; exactly MAX_REPLY_BYTES
    // still passes.
    if (bytes.size() > MAX_REPLY_BYTES) throw xml::TooLargeError("The reply is too large.");
    return xml::ElementTree::parse_text(bytes, "reply");
}

std::optional<std::string> child_text(const xml::Element& root, std::string_view name) {
    const xml::Element child = root.find(name);
    if (!child) return std::nullopt;
    return child.text().value_or("");
}

int form_of_version(std::string_view version) {
    // Without a dot, find gives npos and the whole text is taken: "5.2.1" and "5" both give 5.
    const std::string_view major = version.substr(0, version.find('.'));
    const auto number = text_forms::parse_int(major);
    if (!number || *number < INT32_MIN || *number > INT32_MAX)
        throw std::runtime_error("invalid literal for int() with base 10: '" +
                                 cut_text(to_valid_utf8(major), 100) + "'");
    return static_cast<int>(*number);
}

AliveReply read_alive_reply(std::string_view bytes) {
    // The parser below is told to ignore the declared encoding and read UTF-8, so the bytes are
    // checked first, which also lets the message name the place of the fault.
    if (const auto bad = text_forms::invalid_utf8_at(bytes); bad != std::string_view::npos)
        throw std::runtime_error("The reply is not UTF-8 text (byte " + std::to_string(bad) + ").");
    const xml::ElementTree tree =
        xml::ElementTree::parse_text(bytes, "reply", {.force_utf8 = true});
    const xml::Element root = tree.root();
    AliveReply reply;
    // A reply without a version keeps the default form 4.
    if (const auto version = child_text(root, R_VERSION)) reply.form = form_of_version(*version);
    reply.site = child_text(root, R_SITE);
    reply.device_id = child_text(root, R_DEVICE_ID);
    const auto status = child_text(root, R_STATUS);
    // Only the status is required. It is tested after the version, so a reply with both faults
    // reports the version.
    if (!status) throw std::runtime_error("The reply has no status.");
    reply.status = *status;
    return reply;
}

std::string decode_base64_relaxed(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;  // alphabet characters in the current group of four
    std::size_t padding = 0;
    for (char c : text) {
        // Has to come before the table lookup, which would skip "=" like a line break and lose
        // sight of data that follows the padding.
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64_value(c);
        if (value < 0) continue;
        if (padding > 0) throw std::runtime_error("Base64 data goes on after its padding.");
        // Each character adds six bits, so a group of four fills 24 bits, written out as three
        // bytes, highest first.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // What is left over decides the end: one character holds six bits, too few for a byte. Two
    // hold 12 bits, of which the low 4 are dropped; three hold 18, of which the low 2 are dropped.
    // "TQ==" gives 19 * 64 + 16 = 1232, shifted by 4 is 77, the letter M. The number of "=" is not
    // checked, so "TQ" gives the same.
    if (count == 1) throw std::runtime_error("Base64 data ends in the middle of a byte.");
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> statistics_rows(
    std::string_view report, const std::function<void(const std::string&)>& warn) {
    // Every entry of the report is an element of its own name: its names bound sits far above
    // the largest report (a third of a million entries), not at the bound of other documents.
    constexpr std::size_t MAX_REPORT_NAMES = 1'000'000;
    const xml::ElementTree tree = xml::ElementTree::parse_text(
        report, "zlvstat", {.keep_blanks = true, .max_distinct_names = MAX_REPORT_NAMES});
    std::vector<xml::Element> entries = tree.root().children();
    // Stable, so entries with the same name keep the order they have in the report.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const xml::Element& a, const xml::Element& b) { return a.tag() < b.tag(); });
    std::vector<std::pair<std::string, std::string>> rows;
    for (const xml::Element& entry : entries) {
        try {
            const auto text = entry.text();
            // An entry with text of its own gives one row and its children are not looked at.
            // Blank text counts too, since the parser was told to keep it.
            if (text && !text->empty()) {
                rows.emplace_back(entry.tag(), *text);
                continue;
            }
            // One row per child: a child c with x="1" in entry e gives the tag "e c" and the value
            // {'x': '1'}. An entry with neither text nor children gives no row.
            for (const xml::Element& item : entry.children())
                rows.emplace_back(entry.tag() + " " + item.tag(), attribute_text(item));
        } catch (const std::exception& e) {
            // The fault costs only this entry: the loop goes on with the next one, and rows
            // already added stay.
            if (warn) warn("Failed to parse " + entry.tag() + ". Ignoring: " + e.what());
        }
    }
    return rows;
}

xml::ElementTree read_document(tcp_client::TcpClient& client, std::chrono::milliseconds timeout,
                               std::size_t max_bytes) {
    // Lives across the reads, since a document may arrive in any number of pieces.
    xml::IncrementalReader reader(max_bytes);
    for (;;) {
        std::string piece;
        try {
            piece = client.receive(consts::BUFFER_SIZE, timeout);
        } catch (const tcp_client::NetError& e) {
            // A fault whose message waited for more bytes is told with the bytes there are.
            if (e.kind() == tcp_client::ErrorKind::timed_out && reader.end_of_input())
                return reader.take();
            throw;
        }
        // An empty piece means the peer has closed. That is still a success if the reader can
        // complete the document with what it holds.
        if (piece.empty()) {
            if (reader.end_of_input()) return reader.take();
            throw tcp_client::NetError(
                tcp_client::ErrorKind::reset,
                "The service closed the connection before its reply was complete.");
        }
        // Returns as soon as the document is whole; waiting for the close would run into the
        // time-out with a peer that keeps the connection open.
        if (reader.feed(piece)) return reader.take();
    }
}

std::optional<xml::ElementTree> get_xml_response(
    const Endpoint& endpoint, std::string_view message,
    const std::shared_ptr<tcp_client::Canceller>& canceller,
    const std::function<void(const std::string&)>& on_no_connection,
    const std::function<void()>& on_sent, std::chrono::milliseconds timeout,
    std::size_t max_bytes) {
    tcp_client::TcpClient client(canceller);
    try {
        client.connect(endpoint.ip, endpoint.port, timeout);
    } catch (const tcp_client::NetError& e) {
        // An abort is no answer from the service: it ends the exchange like a later fault.
        if (e.kind() == tcp_client::ErrorKind::aborted) throw;
        // A refused or timed-out connect gets a fixed text; other faults add the error's own
        // message. Each returns nothing instead of throwing.
        if (e.kind() == tcp_client::ErrorKind::refused ||
            e.kind() == tcp_client::ErrorKind::timed_out)
            on_no_connection("Connecting to to ZeLVO-I on " + endpoint.ip + ":" + endpoint.port +
                             " failed.");
        else
            on_no_connection("Connection failed to IP " + endpoint.ip + ":" + endpoint.port + ": " +
                             e.what());
        return std::nullopt;
    }
    client.send_all(message, timeout);
    // Tells the service that the request is complete while the other direction stays open for the
    // reply, so it must follow the last byte sent.
    client.shutdown_write();
    if (on_sent) on_sent();
    std::string reply;
    for (;;) {
        const std::string piece = client.receive(consts::BUFFER_SIZE, timeout);
        if (piece.empty()) break;
        // Subtracting cannot wrap, because `reply` never grows past `max_bytes`. With a bound of
        // 10 and 8 bytes held, a piece of 2 is taken and one of 3 is refused before it is
        // appended.
        if (piece.size() > max_bytes - reply.size())
            throw xml::TooLargeError("The reply is larger than " + std::to_string(max_bytes) +
                                     " bytes.");
        reply += piece;
    }
    client.close();
    return xml::ElementTree::parse_text(reply, "reply");
}

std::string to_valid_utf8(std::string_view bytes) { return text_forms::valid_utf8(bytes); }

std::string cut_text(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    std::size_t characters = 0;
    while (at < text.size() && characters < limit) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // Steps over whole characters by their lead byte, which is why callers pass text from a
        // peer through to_valid_utf8 first. With a limit of 2, "a", U+00E9, "b" is cut after 3
        // bytes.
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ++characters;
    }
    // A last sequence that is cut short carries `at` past the end.
    return std::string(text.substr(0, std::min(at, text.size())));
}

std::string not_read_text(std::string_view what, const xml::BoundError& refusal) {
    // The refusal's sentence is the reader's own, with at most a short element name of the
    // document in it; the cut only keeps a box small should that ever change.
    return std::string(what) + " was not read. " +
           text_forms::as_sentence(cut_text(to_valid_utf8(refusal.what()), 600));
}

std::vector<std::string_view> text_slices(std::string_view text, std::size_t limit) {
    const auto continuation = [&](std::size_t at) {
        return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    // A limit of 0 would make `limit - 1` below wrap around.
    limit = std::max<std::size_t>(limit, 1);
    // The pieces are views into the caller's text, which has to outlive them.
    std::vector<std::string_view> slices;
    while (text.size() > limit) {
        // Searches back from the last byte of the window; npos plus 1 wraps to 0. For "ab\ncdef"
        // with limit 5 the break is at 2, so the first piece is 3 bytes long and "cdef" remains as
        // the last.
        std::size_t end = text.rfind('\n', limit - 1) + 1;  // 0 when the window has none
        if (end == 0) {
            end = limit;
            // Moves forward only, so each piece has at least `limit` bytes here and the outer loop
            // always gets shorter text.
            while (end < text.size() &&
                   (continuation(end) || (text[end - 1] == '\r' && text[end] == '\n')))
                ++end;
        }
        slices.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    // The rest fits the limit and is taken whole, line breaks included; an empty text gives no
    // pieces.
    if (!text.empty()) slices.push_back(text);
    return slices;
}

}  // namespace helpers::communication
