#pragma once
// The command protocol of the service: request bytes, reply reading and the small decoders the
// commands share. Nothing here keeps state or settings; the network itself is helpers::tcp_client.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/tcp_client.h"
#include "vorpel_helpers/xml.h"

namespace helpers::communication {

using Arguments = std::vector<std::pair<std::string, std::string>>;
namespace xml = vorpel_helpers::xml;

// Command types.
inline constexpr char CMD_ALIVE[] = "i_alive";
inline constexpr char CMD_CONF[] = "conf";
inline constexpr char CMD_CONF_REQUEST[] = "conf_request";
inline constexpr char CMD_RESET[] = "i_reset";
inline constexpr char CMD_REBOOT[] = "reboot";
inline constexpr char CMD_HYST_SHUTDOWN[] = "hyst_shutdown";
inline constexpr char CMD_DOWNLOAD_LOG[] = "download_log";
inline constexpr char CMD_ZLVSTAT[] = "download_zlvstat";

// Reply element names.
inline constexpr char R_STATUS[] = "status";
inline constexpr char R_MESSAGE[] = "message";
inline constexpr char R_CONTENT[] = "content";
inline constexpr char R_VERSION[] = "version";
inline constexpr char R_CONF[] = "conf";
inline constexpr char R_SITE[] = "site";
inline constexpr char R_DEVICE_ID[] = "device_id";
inline constexpr char STATUS_OK[] = "OK";

// Largest reply read whole: a peer must not make the client hold more.
inline constexpr std::size_t MAX_REPLY_BYTES = 64u * 1024u * 1024u;

// True when `name` is an XML element name (libxml2's rules) made of ASCII characters only.
bool is_element_name(std::string_view name);

// The request bytes of command `typ` with `info` as argument children, in order:
// <i-message type="T"><name>value</name>...</i-message>, nothing before or after, empty
// elements as start and end tag, & < > escaped and every non-ASCII character as a numeric
// reference. std::invalid_argument for an argument name that is not an element name or text
// that is not UTF-8. Our own serializer: libxml2's HTML output drops the end tag of elements
// named like HTML's empty ones (col, base, ...).
std::string form_message(const Arguments& info, std::string_view typ);

// The `conf` upload with a form-4 configuration: the frame of form_message parsed back, with
// the configuration's root appended; XML output, ASCII, no declaration.
std::string conf_message_xml(const xml::Element& conf);

// The `conf` upload with a configuration set: <delete> (one child per deleted module, named by
// conf name, text the module name) then <confs> (one child per conf name, text the TOML text).
// std::invalid_argument when a conf or deletion name is not an ASCII element name.
std::string conf_message_toml(const std::vector<std::pair<std::string, std::string>>& confs,
                              const std::vector<std::pair<std::string, std::string>>& deletions);

// The conf name of a deleted module's kind: module_mapping's entry, or the kind itself.
std::string deletion_name(const std::string& kind);

// A service reply parsed whole (blank text and comments dropped). ParseError when it is not
// one well-formed document.
xml::ElementTree parse_reply(std::string_view bytes);

// Text of the first child named `name` of the reply's root: absent when there is no such child,
// empty when it has no text.
std::optional<std::string> child_text(const xml::Element& root, std::string_view name);

// What one alive reply says.
struct AliveReply {
    int form = 4;
    std::optional<std::string> site;
    std::optional<std::string> device_id;
    std::string status;
    bool ok() const { return status == STATUS_OK; }
};

// Reads an alive reply: UTF-8 whatever it declares, then one document. std::runtime_error (or
// ParseError) for bytes that are not UTF-8, not a document, without `status`, or with a
// `version` whose text before its first "." is not a whole number.
AliveReply read_alive_reply(std::string_view bytes);

// The configuration form of a version text: the whole number before the first ".", blanks
// around it ignored. std::runtime_error when it is none.
int form_of_version(std::string_view version);

// Base64 text decoded with every character outside the alphabet skipped (line breaks);
// std::runtime_error when what remains cannot be base64.
std::string decode_base64_relaxed(std::string_view text);

// The rows of the statistics table for a decoded report: (Tag, Value) pairs. The report is
// parsed keeping blank text and comments; entries in name order (stable). `warn` gets
// "Failed to parse <name>. Ignoring: <why>" for an entry that cannot be shown.
std::vector<std::pair<std::string, std::string>> statistics_rows(
    std::string_view report, const std::function<void(const std::string&)>& warn = {});

// How the exchange of the module log and statistics ends when no connection could be made.
struct Endpoint {
    std::string ip;
    std::string port;
};

// One exchange on the communication port: connect, send, half-close, read to the end, parse.
// Returns nothing when no connection could be made (after `on_no_connection` got the warning
// text); NetError or ParseError for faults after connecting. `on_sent` runs after the
// half-close. `max_bytes` caps the reply (TooLargeError).
std::optional<xml::ElementTree> get_xml_response(
    const Endpoint& endpoint, std::string_view message,
    const std::shared_ptr<tcp_client::Canceller>& canceller,
    const std::function<void(const std::string&)>& on_no_connection,
    const std::function<void()>& on_sent = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(5),
    std::size_t max_bytes = MAX_REPLY_BYTES);

// Reads until the received bytes form one complete document (the peer need not close), each
// read bounded by `timeout`. NetError for a reset, a time-out or an abort; NetError (reset) for
// a peer that closes before the document is whole; ParseError for bytes that cannot be one;
// TooLargeError past `max_bytes`.
xml::ElementTree read_document(tcp_client::TcpClient& client, std::chrono::milliseconds timeout,
                               std::size_t max_bytes = MAX_REPLY_BYTES);

// `bytes` with every byte that does not start well-formed UTF-8 shown as U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// At most `limit` characters of a text from the peer, cut before a character rather than in it.
std::string cut_text(std::string_view text, std::size_t limit = 300);

// The text that tells a user why a document was refused by a reader's bound: `what` names the
// document and where it came from ("The file x"), "was not read", then the refusal's own
// sentence, which names the bound it passes.
std::string not_read_text(std::string_view what, const xml::BoundError& refusal);

// `text` (valid UTF-8) cut into pieces of at most `limit` bytes that join to it again, so a
// large text can be handed to a window piece by piece. A piece ends after its last line break
// when it has one; otherwise it ends before a character, never inside one nor between a
// carriage return and its line feed (a piece may then exceed `limit` by those few bytes).
std::vector<std::string_view> text_slices(std::string_view text, std::size_t limit);

}  // namespace helpers::communication
