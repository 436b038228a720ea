/*
 * Runs a small TCP service inside the test process, on loopback ports whose replies and faults the
 * tests choose. Each port has an accept thread that hands every accepted connection to a worker
 * thread running serve. On the communication port a worker reads the request, finds its type by
 * text search, applies an upload, takes the next queued misbehaviour, builds the reply, sends or
 * spoils it, closes the socket and files a record. Configuration, queues and records are shared
 * under mutex_, the worker list under threads_mutex_. Stopping is cooperative: loops wait in short
 * polls and look at stopping_ between them.
 */
#include "fakes/fake_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "support/test_paths.h"
#include "vorpel_helpers/xml.h"

namespace ovu_test {

namespace {

namespace xml = vorpel_helpers::xml;
using namespace std::chrono_literals;

// Reading stops once a request reaches 64 MiB, and what has arrived is served as it stands. The
// last read may overshoot by up to 4095 bytes.
constexpr std::size_t MAX_REQUEST = 64u * 1024u * 1024u;
// The longest a poll waits before its loop looks at the stop flags again, so it also bounds how
// late an idle thread notices them.
constexpr auto POLL_STEP = 50ms;
constexpr auto REQUEST_LIMIT = 10s;  // a client that never ends its request

// Port 0 lets the kernel pick a free port, which bound_port then reads back. The caller owns the
// returned descriptor; on failure it is closed here before the throw.
int make_listener(int port, int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("fake service: socket failed");
    // Lets set_listening bind the same number again while old connections on it are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        ::close(fd);
        throw std::runtime_error("fake service: cannot listen on port " + std::to_string(port));
    }
    return fd;
}

int bound_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Non-blocking, so connect returns at once even when the handshake will never complete, as happens
// on a full accept queue. The caller owns the descriptor.
int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

void reset_and_close(int fd) {
    // Linger on with zero seconds makes close drop unsent data and send a reset instead of an
    // orderly end of stream.
    linger option{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    ::close(fd);
}

// Searches the raw text rather than parsing it, so it also works on a request that is incomplete
// or broken. The first match wins, and the result is empty until the closing quote has arrived. In
// a type="conf" the key is at 2, the value starts at 8 and the quote is at 12, giving 4
// characters.
std::string request_type(const std::string& raw) {
    const std::string key = "type=\"";
    const auto at = raw.find(key);
    if (at == std::string::npos) return {};
    const auto end = raw.find('"', at + key.size());
    if (end == std::string::npos) return {};
    return raw.substr(at + key.size(), end - at - key.size());
}

// Requests that end with their document instead of the client's end of the stream.
bool ends_with_document(const std::string& type) {
    // For these the client may keep its sending side open while it waits, so reading until the end
    // of the stream would stall both sides.
    return type == "i_alive" || type == "conf_request" || type == "pic_request";
}

// The text goes in unescaped, which lets build_reply nest elements; text that may hold markup
// characters has to pass through escape_text first.
std::string element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// Works character by character, so the ampersand of an inserted entity is not escaped again.
// Quotes stay as they are, which is fine in element content but not in an attribute.
std::string escape_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Three bytes become four characters of six bits each: "Man" is 0x4D616E, which splits into 19,
// 22, 5 and 46, giving "TWFu".
std::string encode_base64(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte from 0x80 up would be sign-extended and
        // overwrite the bits of its neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += alphabet[(v >> shift) & 63];
    }
    // One byte left gives two characters and two pads: "M" is 77, which splits into 19 and 16,
    // giving "TQ==".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left give three characters and one pad: "Ma" splits into 19, 22 and 4, giving
        // "TWE=".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The number outlives the socket, so a port that was closed can be reopened where clients expect
// it. The accept thread holds a pointer to this object, hence the heap allocation that stays put
// while the vector grows.
struct FakeService::Listener {
    Port port;
    int number = 0;
    int fd = -1;
    // Atomic because set_listening writes it while the accept thread reads it.
    std::atomic<bool> listening{true};
    std::thread thread;
};

FakeService::FakeService() : FakeService(Options{}) {}

FakeService::FakeService(Options options) : options_(std::move(options)) {
    const std::pair<Port, std::optional<int>> ports[] = {
        {Port::communication, options_.communication_port},
        {Port::pictures, options_.pictures_port},
        {Port::output, options_.output_port}};
    for (const auto& [which, number] : ports) {
        auto listener = std::make_unique<Listener>();
        listener->port = which;
        // An unset option becomes 0, a port of the kernel's choosing.
        listener->fd = make_listener(number.value_or(0), 64);
        listener->number = bound_port(listener->fd);
        listeners_.push_back(std::move(listener));
    }
    load_sample_configuration();
    logs_["rcv1"] = "rcv1 started\nrcv1 receiving\n";
    statistics_ =
        "<zlvstat><uptime>12</uptime><cpu><load min=\"0\" max=\"12\"/><load/></cpu></zlvstat>";
    // Threads start last, once all sockets are bound and the sample data is loaded, so no request
    // meets half-filled state.
    for (auto& listener : listeners_)
        listener->thread = std::thread([this, l = listener.get()] { accept_loop(*l); });
}

FakeService::~FakeService() {
    // The order matters: the flag first, then the accept threads, since they add workers, and only
    // then the workers. A worker sleeping through a rule's delay finishes that sleep before it
    // sees the flag.
    stopping_ = true;
    for (auto& listener : listeners_) {
        // A port switched off by set_listening has its thread joined and its descriptor at -1
        // already, so both tests skip it.
        if (listener->thread.joinable()) listener->thread.join();
        if (listener->fd >= 0) ::close(listener->fd);
    }
    std::vector<Worker> threads;
    {
        std::lock_guard lock(threads_mutex_);
        threads.swap(threads_);
    }
    for (auto& worker : threads) worker.thread.join();
    for (int fd : blackhole_clients_) ::close(fd);
    if (blackhole_fd_ >= 0) ::close(blackhole_fd_);
}

// Gives the number even while the port is switched off, and 0 if no listener matches.
int FakeService::port(Port which) const {
    for (const auto& listener : listeners_)
        if (listener->port == which) return listener->number;
    return 0;
}

std::string FakeService::port_text(Port which) const { return std::to_string(port(which)); }

// Gives a port on which connection attempts hang: it listens, but nothing accepts from it. It is
// set up on the first call and the same number is returned afterwards.
int FakeService::blackhole_port() {
    if (blackhole_fd_ < 0) {
        blackhole_fd_ = make_listener(0, 0);
        blackhole_port_ = bound_port(blackhole_fd_);
        // Fill the accept queue so the kernel drops further connection attempts.
        for (int i = 0; i < 4; ++i) blackhole_clients_.push_back(connect_to(blackhole_port_));
        // The connects return before their handshakes are done; the pause gives the kernel time to
        // queue them.
        std::this_thread::sleep_for(100ms);
    }
    return blackhole_port_;
}

void FakeService::set_listening(Port which, bool on) {
    for (auto& listener : listeners_) {
        // Asking for the state the port is already in does nothing, so a repeated call cannot join
        // a thread twice.
        if (listener->port != which || listener->listening == on) continue;
        if (!on) {
            // Clear the flag, join, then close: the accept loop must be gone before its descriptor
            // number can be reused for something else. Connections already accepted carry on in
            // their workers.
            listener->listening = false;
            listener->thread.join();
            ::close(listener->fd);
            listener->fd = -1;
        } else {
            listener->fd = make_listener(listener->number, 64);
            // Set before the thread starts, or the new accept loop would end at once.
            listener->listening = true;
            listener->thread = std::thread([this, l = listener.get()] { accept_loop(*l); });
        }
    }
}

void FakeService::accept_loop(Listener& listener) {
    while (!stopping_ && listener.listening) {
        pollfd p{listener.fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(POLL_STEP.count())) <= 0) continue;
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(threads_mutex_);
        // Finished workers are reaped on each new connection, so the list does not grow with the
        // length of a test. The join is short because done is set as the thread's last step.
        std::erase_if(threads_, [](Worker& w) {
            if (!*w.done) return false;
            w.thread.join();
            return true;
        });
        // Shared by the thread and its list entry, so the flag keeps its address when the vector
        // moves its entries.
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([this, fd, port = listener.port, done] {
                                serve(fd, port);
                                *done = true;
                            }),
                            done});
    }
}

// ------------------------------------------------------------------ configuration

void FakeService::load_sample_configuration() {
    const auto folder = data_dir() / "convert";
    std::lock_guard lock(mutex_);
    conf_xml_ = read_file(folder / "conf.xml");
    confs_.clear();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "expected"))
        if (entry.path().extension() == ".toml") names.push_back(entry.path().stem().string());
    // The directory iterator gives no fixed order; sorting keeps the replies the same from run to
    // run.
    std::sort(names.begin(), names.end());
    // global and downstream lead, as in every configuration set.
    for (const char* first : {"downstream", "global"}) {
        if (auto it = std::find(names.begin(), names.end(), first); it != names.end()) {
            names.erase(it);
            // Each name goes to the front, so the loop takes them in reverse: alpha, downstream,
            // global becomes downstream, alpha, global and then global, downstream, alpha.
            names.insert(names.begin(), first);
        }
    }
    for (const auto& name : names)
        confs_.emplace_back(name, read_file(folder / "expected" / (name + ".toml")));
}

// Form 4 sends the configuration as an XML tree without a version; every other value sends the
// version and the set of named texts.
void FakeService::set_form(int form) {
    std::lock_guard lock(mutex_);
    options_.form = form;
}
// An empty value makes i_alive replies follow the general form again.
void FakeService::set_alive_form(std::optional<int> form) {
    std::lock_guard lock(mutex_);
    options_.alive_form = form;
}
void FakeService::set_version(std::string version) {
    std::lock_guard lock(mutex_);
    options_.version = std::move(version);
}
void FakeService::set_site(std::string site) {
    std::lock_guard lock(mutex_);
    options_.site = std::move(site);
}
void FakeService::set_conf_xml(std::string conf_xml) {
    std::lock_guard lock(mutex_);
    conf_xml_ = std::move(conf_xml);
}
void FakeService::set_confs(std::vector<std::pair<std::string, std::string>> confs) {
    std::lock_guard lock(mutex_);
    confs_ = std::move(confs);
}
std::string FakeService::conf_xml() const {
    std::lock_guard lock(mutex_);
    return conf_xml_;
}
std::vector<std::pair<std::string, std::string>> FakeService::confs() const {
    std::lock_guard lock(mutex_);
    return confs_;
}
// The tag and text pairs from the last upload that carried a confs element. Such an upload without
// deletions empties the list; one with a conf element leaves it alone.
std::vector<std::pair<std::string, std::string>> FakeService::last_deletions() const {
    std::lock_guard lock(mutex_);
    return deletions_;
}
void FakeService::set_log(const std::string& module, std::string text) {
    std::lock_guard lock(mutex_);
    logs_[module] = std::move(text);
}
void FakeService::set_statistics(std::string report_xml) {
    std::lock_guard lock(mutex_);
    statistics_ = std::move(report_xml);
}

// ------------------------------------------------------------------ misbehaviour

void FakeService::misbehave(const std::string& type, Rule rule, int count) {
    // Rules queue up per request type and are used in the order they were added. The count is the
    // number of requests a rule serves; with 0 or less it never runs out, so rules queued behind
    // it are not reached until clear_misbehaviour.
    std::lock_guard lock(mutex_);
    rules_[type].push_back({std::move(rule), count});
}
void FakeService::misbehave(const std::string& type, Misbehaviour what, int count) {
    Rule rule;
    rule.what = what;
    misbehave(type, rule, count);
}

FakeService::Rule FakeService::pieces(std::vector<std::size_t> sizes,
                                      std::chrono::milliseconds delay) {
    Rule rule;
    rule.what = Misbehaviour::pieces;
    rule.piece_sizes = std::move(sizes);
    rule.delay = delay;
    return rule;
}

FakeService::Rule FakeService::two_writes(std::chrono::milliseconds delay) {
    Rule rule;
    rule.what = Misbehaviour::alive_two_writes;
    rule.delay = delay;
    return rule;
}

FakeService::Rule FakeService::oversize(std::size_t bytes) {
    Rule rule;
    rule.what = Misbehaviour::oversize;
    rule.oversize_bytes = bytes;
    return rule;
}

// The bytes replace the built reply and go out exactly as given.
FakeService::Rule FakeService::reply_bytes(std::string bytes) {
    Rule rule;
    rule.what = Misbehaviour::bytes;
    rule.bytes = std::move(bytes);
    return rule;
}

// Queued and counted like misbehave, but separately, so one request can use up a rule and a status
// together.
void FakeService::set_status(const std::string& type, StatusOverride status, int count) {
    std::lock_guard lock(mutex_);
    statuses_[type].push_back({std::move(status), count});
}
void FakeService::omit_conf(bool on) {
    std::lock_guard lock(mutex_);
    omit_conf_ = on;
}
// Only matters for the set of named texts; a form 4 reply is unaffected.
void FakeService::omit_global(bool on) {
    std::lock_guard lock(mutex_);
    omit_global_ = on;
}
void FakeService::clear_misbehaviour() {
    std::lock_guard lock(mutex_);
    rules_.clear();
    statuses_.clear();
    omit_conf_ = omit_global_ = false;
}

FakeService::Rule FakeService::take_rule(const std::string& type) {
    std::lock_guard lock(mutex_);
    auto& pending = rules_[type];
    if (pending.empty()) return {};
    Pending& first = pending.front();
    // Copied before the erase, which would leave the reference dangling. With a count of 2 the
    // first request leaves 1 and the second reaches 0 and removes the rule; a count of 0 fails the
    // first test and stays.
    Rule rule = first.rule;
    if (first.count > 0 && --first.count == 0) pending.erase(pending.begin());
    return rule;
}

std::optional<FakeService::StatusOverride> FakeService::take_status(const std::string& type) {
    std::lock_guard lock(mutex_);
    auto& pending = statuses_[type];
    // No override is different from an override with nothing set: the latter makes build_reply
    // leave the status out.
    if (pending.empty()) return std::nullopt;
    StatusRule& first = pending.front();
    StatusOverride status = first.status;
    if (first.count > 0 && --first.count == 0) pending.erase(pending.begin());
    return status;
}

// ------------------------------------------------------------------ records

void FakeService::finish(Connection connection) {
    connection.closed = Clock::now();
    // Called on the worker thread before mutex_ is taken, so the callback may use methods that
    // lock it. The new record is not yet in connections() at that point.
    if (options_.on_connection) options_.on_connection(connection);
    std::lock_guard lock(mutex_);
    // Records are in order of finishing, not of accepting. The socket is closed before this, so a
    // client can see the close before the record exists; wait_for bridges that gap.
    records_.push_back(std::move(connection));
    changed_.notify_all();
}

std::vector<FakeService::Connection> FakeService::connections() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<FakeService::Connection> FakeService::connections_of(const std::string& type) const {
    std::vector<Connection> out;
    for (auto& c : connections())
        if (c.type == type) out.push_back(c);
    return out;
}

bool FakeService::wait_for(const std::string& type, std::size_t count,
                           std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Counts all records since the last clear_records, not just new ones, so it returns at once if
    // enough are there. False means the limit passed first.
    return changed_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(
                   std::count_if(records_.begin(), records_.end(),
                                 [&](const auto& c) { return c.type == type; })) >= count;
    });
}

void FakeService::clear_records() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

// ------------------------------------------------------------------ serving

bool FakeService::send_bytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (stopping_) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(POLL_STEP.count())) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a departed client into an error instead of a SIGPIPE that
        // would end the process. MSG_DONTWAIT keeps a client that has stopped reading from
        // blocking the worker past a stop.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads and discards until the client leaves or the service stops. With until_stop the client's
// end of the stream does not count as leaving; only a socket error does.
void FakeService::hold_open(int fd, bool until_stop) {
    char buffer[256];
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(POLL_STEP.count())) <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno != EAGAIN && errno != EINTR) return;  // reset: the client left
        if (got == 0) {
            // The client's end of the stream: a client that half-closed may still be waiting
            // for an answer, so a silent service stays silent.
            if (!until_stop) return;
            // After the end of the stream poll reports the socket readable every time, so without
            // this pause the loop would spin.
            std::this_thread::sleep_for(POLL_STEP);
        }
    }
}

std::string FakeService::read_request(int fd, bool& client_done) {
    std::string raw;
    // Covers the whole request rather than each read, so a client that trickles bytes is cut off
    // too.
    const auto deadline = Clock::now() + REQUEST_LIMIT;
    char buffer[4096];
    while (!stopping_ && Clock::now() < deadline && raw.size() < MAX_REQUEST) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(POLL_STEP.count())) <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) {
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // Set on an end of stream or a socket error, not when the document is complete or a
            // limit ends the loop.
            client_done = true;
            return raw;
        }
        raw.append(buffer, static_cast<std::size_t>(got));
        // Taken from all the text so far, because the attribute or the end tag may be split across
        // two reads.
        const std::string type = request_type(raw);
        if (ends_with_document(type) && raw.find("</i-message>") != std::string::npos) return raw;
    }
    return raw;
}

void FakeService::serve(int fd, Port port) {
    Connection record;
    record.port = port;
    record.accepted = Clock::now();
    // Handed over before anything is read, so the request limits do not apply to this port.
    if (port == Port::output) return serve_output(fd, std::move(record));
    bool client_done = false;
    record.raw = read_request(fd, client_done);
    if (client_done) record.client_done = Clock::now();
    record.type = request_type(record.raw);
    if (port == Port::pictures && record.type == "pic_request")
        return serve_pictures(fd, std::move(record));
    // A request with no recognisable type, or on a port that does not serve it, gets no answer but
    // is still recorded.
    if (port != Port::communication || record.type.empty()) {
        ::close(fd);
        finish(std::move(record));
        return;
    }
    // Applied before the rule is looked at, so an upload takes effect even when its connection
    // then misbehaves.
    if (record.type == "conf") apply_upload(record.raw);

    const Rule rule = take_rule(record.type);
    // Built whatever the rule is, so a queued status is used up even if this reply is never sent.
    const std::string reply = build_reply(record.type, record.raw);
    bool reset = false;
    switch (rule.what) {
        case Misbehaviour::never_answer:
            hold_open(fd, true);
            break;
        case Misbehaviour::close_without_reply:
            break;
        case Misbehaviour::reset_before_reply:
            reset = true;
            break;
        case Misbehaviour::reset_mid_reply:
            send_bytes(fd, std::string_view(reply).substr(0, reply.size() / 2));
            // The delay lets the first half be read, since a reset can discard bytes still waiting
            // at the client.
            std::this_thread::sleep_for(rule.delay);
            reset = true;
            break;
        case Misbehaviour::pieces: {
            std::string_view rest = reply;
            // The sizes cover only the first writes and the remainder goes out in one go: a
            // 10-byte reply with sizes 3 and 4 is sent as 3, 4 and 3.
            for (std::size_t size : rule.piece_sizes) {
                if (rest.empty()) break;
                const std::size_t n = std::min(size, rest.size());
                send_bytes(fd, rest.substr(0, n));
                rest.remove_prefix(n);
                std::this_thread::sleep_for(rule.delay);
            }
            send_bytes(fd, rest);
            break;
        }
        case Misbehaviour::garbage:
            send_bytes(fd, "\xff\xfe\x80 this is << not & XML \xc3");
            break;
        case Misbehaviour::oversize: {
            std::string chunk = "<reply><status>OK</status><content>";
            send_bytes(fd, chunk);
            const std::string filler(64 * 1024, 'A');
            // The size is a floor, reached in 64 KiB steps after the 35-byte opening: asking for
            // 100000 sends 131107 bytes. The elements are left unclosed.
            for (std::size_t sent = chunk.size(); sent < rule.oversize_bytes && !stopping_;
                 sent += filler.size())
                if (!send_bytes(fd, filler)) break;
            break;
        }
        case Misbehaviour::endless: {
            send_bytes(fd, "<reply><status>OK</status><content>");
            const std::string filler(64 * 1024, 'A');
            // Ends only when sending fails because the client left, or when the service stops.
            while (!stopping_ && send_bytes(fd, filler)) {
            }
            break;
        }
        case Misbehaviour::alive_oversize: {
            // A complete, well-formed reply of 3045 bytes, so only its size is unusual.
            const std::string big =
                "<reply><status>OK</status><pad>" + std::string(3000, 'x') + "</pad></reply>";
            send_bytes(fd, big);
            break;
        }
        case Misbehaviour::alive_two_writes:
            send_bytes(fd, std::string_view(reply).substr(0, reply.size() / 2));
            std::this_thread::sleep_for(rule.delay);
            send_bytes(fd, std::string_view(reply).substr(reply.size() / 2));
            break;
        case Misbehaviour::bytes:
            send_bytes(fd, rule.bytes);
            break;
        case Misbehaviour::none:
            send_bytes(fd, reply);
            break;
    }
    // These types are normally read until the client is done, so this wait is reached only when
    // read_request stopped at its time or size limit, or the service is stopping.
    if (!reset && !record.client_done && !ends_with_document(record.type)) {
        // Commands ended by the client's close: note when it came.
        hold_open(fd, false);
        record.client_done = Clock::now();
    }
    if (reset)
        reset_and_close(fd);
    else
        ::close(fd);
    finish(std::move(record));
}

void FakeService::apply_upload(const std::string& request) {
    try {
        const auto tree = xml::ElementTree::parse_text(request, "upload");
        const xml::Element root = tree.root();
        // Locked only after parsing, so a request that does not parse leaves the state untouched
        // and other workers are not held up meanwhile.
        std::lock_guard lock(mutex_);
        if (const xml::Element conf = root.find("conf")) {
            // Stored as serialised again from the tree, so conf_xml() need not match the uploaded
            // bytes.
            conf_xml_ = conf.to_string({.pretty = true, .declaration = true});
        } else if (const xml::Element confs = root.find("confs")) {
            // The upload replaces the whole set instead of merging into it, and keeps the order of
            // its elements.
            confs_.clear();
            for (const auto& child : confs.children())
                confs_.emplace_back(child.tag(), child.text().value_or(""));
            deletions_.clear();
            if (const xml::Element deleted = root.find("delete"))
                for (const auto& child : deleted.children())
                    deletions_.emplace_back(child.tag(), child.text().value_or(""));
        }
    } catch (const std::exception&) {
        // A broken upload changes nothing; the record keeps its bytes.
    }
}

// Gives the reply without a connection. It uses up a queued status like a real request but ignores
// misbehaviour rules.
std::string FakeService::reply_for(const std::string& request) {
    return build_reply(request_type(request), request);
}

std::string FakeService::build_reply(const std::string& type, const std::string& request) {
    // Has to come before the lock, because take_status locks mutex_ itself.
    const auto override_status = take_status(type);
    std::lock_guard lock(mutex_);
    std::string status = "<status>OK</status>";
    if (override_status) {
        // An override without a status drops the element altogether, and a message may then stand
        // alone.
        status = override_status->status ? element("status", *override_status->status) : "";
        if (override_status->message) status += element("message", *override_status->message);
    }
    const bool form5 = options_.form != 4;
    if (type == "i_alive") {
        std::string body = status;
        if (options_.alive_form.value_or(options_.form) != 4)
            body += element("version", options_.version) + element("site", options_.site) +
                    element("device_id", options_.device_id);
        return element("reply", body);
    }
    if (type == "conf_request") {
        std::string body = status;
        if (form5) body += element("version", options_.version);
        if (!omit_conf_) {
            std::string conf;
            if (form5) {
                for (const auto& [name, text] : confs_)
                    if (!(omit_global_ && name == "global"))
                        conf += element(name, escape_text(text));
                body += element("conf", conf);
            } else {
                // Parsed and written again to drop the XML declaration, which is not allowed in
                // the middle of a document.
                const auto tree = xml::ElementTree::parse_text(conf_xml_, "conf");
                body += tree.root().to_string({.pretty = false, .declaration = false});
            }
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element("reply", body);
    }
    if (type == "download_log") {
        // Stays empty if the request does not parse or names no module, and is then looked up like
        // any other name.
        std::string module;
        try {
            module = xml::ElementTree::parse_text(request, "request")
                         .root()
                         .findtext("module_name")
                         .value_or("");
        } catch (const std::exception&) {
        }
        const auto log = logs_.find(module);
        // An unknown module is an error unless a status override is in force; then the override is
        // sent with empty content.
        if (!override_status && log == logs_.end())
            return element("reply",
                           element("status", "ERROR") +
                               element("message", "No log for module " + escape_text(module)));
        return element(
            "reply",
            status + element("content", encode_base64(log == logs_.end() ? "" : log->second)));
    }
    if (type == "download_zlvstat")
        return element("reply", status + element("content", encode_base64(statistics_)));
    return {};  // conf, i_reset, reboot, hyst_shutdown: no reply
}

}  // namespace ovu_test
