/*
 * Performs HTTP requests with libcurl, splitting a GET into two stages. The Download constructor
 * drives the transfer until the final reply's headers are in; body data arriving by then is held
 * back by pausing, until read_body lifts the pause and drives the same transfer to its end. The
 * callbacks run inside curl_multi_perform on the caller's thread and leave what they learn in
 * Impl, from which drive and raise_failure pick the exception. A finished transfer is not
 * restarted, so a body can be read once. get joins both stages, while head_status makes one
 * blocking request of its own.
 */
#include "helpers/update_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>

#include "helpers/text_forms.h"

namespace helpers::update_http {

namespace {

using Clock = std::chrono::steady_clock;

std::string lower(std::string_view text) { return text_forms::ascii_lower(text); }

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // For a text of blanks only, `last` would be npos as well and the length below would be
    // meaningless.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A variable that is set but empty counts as unset, so the callers go on to the next name. The
// pointer belongs to the environment and must not be freed.
const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

struct CurlUrl {
    CURLU* handle = curl_url();
    ~CurlUrl() { curl_url_cleanup(handle); }
    CurlUrl() = default;
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;
};

// Scheme and host of `url`, empty when it cannot be read.
std::pair<std::string, std::string> scheme_and_host(const std::string& url) {
    CurlUrl u;
    if (u.handle == nullptr || curl_url_set(u.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    std::pair<std::string, std::string> out;
    char* part = nullptr;
    if (curl_url_get(u.handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) out.first = lower(part);
    curl_free(part);
    // Cleared so that the second curl_free cannot get the string freed just above.
    part = nullptr;
    if (curl_url_get(u.handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) out.second = lower(part);
    curl_free(part);
    return out;
}

bool no_proxy_matches(const std::string& host, std::string_view list) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string entry = lower(trim(list.substr(0, comma)));
        // After the last entry the rest becomes empty, which ends the loop.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (entry == "*") return true;
        if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
        if (entry.empty()) continue;
        if (host == entry) return true;
        if (host.size() > entry.size() && host.ends_with(entry) &&
            host[host.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

// The proxy for `url` from the usual environment variables, empty for a direct connection.
// We decide it ourselves (and hand it to libcurl) so that a failure can be told to be the
// proxy's. Upper-case HTTP_PROXY is ignored for plain http, as libcurl does; loopback hosts
// never go through a proxy.
std::string proxy_for(const std::string& url) {
    const auto [scheme, host] = scheme_and_host(url);
    // This machine is always reached directly.
    if (host == "localhost" || host.starts_with("127.") || host == "[::1]" || host == "::1")
        return {};
    const char* proxy = nullptr;
    if (scheme == "http") proxy = env("http_proxy");
    if (scheme == "https") proxy = env("https_proxy") ? env("https_proxy") : env("HTTPS_PROXY");
    // The fallback for both schemes, used only when the scheme's own variable gave nothing.
    if (proxy == nullptr) proxy = env("all_proxy") ? env("all_proxy") : env("ALL_PROXY");
    if (proxy == nullptr) return {};
    const char* no_proxy = env("no_proxy") ? env("no_proxy") : env("NO_PROXY");
    if (no_proxy != nullptr && no_proxy_matches(host, no_proxy)) return {};
    return proxy;
}

void global_init() {
    // libcurl's global setup must be complete before any handle is made; call_once also holds back
    // a second thread until the first one is through.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Tells whether a header block belongs to the reply the caller gets. Interim 1xx replies do not,
// nor does a redirect libcurl will follow: 302 with a Location is false, but 302 without one and
// 304 are true, as nothing comes after them.
bool is_final_status(long code, bool has_location) {
    if (code >= 100 && code < 200) return false;
    if (code >= 300 && code < 400 && code != 304 && has_location) return false;
    return true;
}

}  // namespace

Limits query_limits() { return Limits{}; }

Limits download_limits() {
    Limits limits;
    limits.total_timeout = std::chrono::minutes(30);
    // 2^31 is 2147483648 bytes (2 GiB), one more than a 32-bit int can hold, hence the 64-bit
    // operand. The stall limit keeps its default, so the long total time only helps a download
    // that keeps moving.
    limits.max_bytes = std::uint64_t{1} << 31;
    return limits;
}

namespace {

// Percent-encodes every byte but ASCII letters, digits and the characters of `kept`.
std::string percent_encode(std::string_view text, std::string_view kept) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Without the unsigned type, a byte such as 0xE4 could be negative and index outside
        // `hex`. As it is, 0xE4 gives 14 and 4, written as "%E4".
        const auto c = static_cast<unsigned char>(ch);
        // ASCII letters and digits only: std::isalnum follows the locale the GUI sets, and in a
        // single-byte locale it would pass bytes such as 0xE4 through unencoded.
        const bool ascii_alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (ascii_alnum || kept.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// "%" is among the kept characters, so sequences that are already encoded survive: a blank becomes
// "%20", and a second pass leaves that unchanged.
std::string encode_url(std::string_view url) {
    return percent_encode(url, "-._~:/?#[]@!$&'()*+,;=%");
}

// Here "%" is encoded too ("50%" becomes "50%25"), without which decoding could not restore the
// text.
std::string encode_query_value(std::string_view value) { return percent_encode(value, "-._~"); }

std::string decode_query_value(std::string_view value) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both digits must lie within the text, so "a%4" is copied as it stands. "%41" gives 4 *
        // 16 + 1 = 65, the letter A. A "+" is not turned into a blank.
        if (value[i] == '%' && i + 2 < value.size() && digit(value[i + 1]) >= 0 &&
            digit(value[i + 2]) >= 0) {
            out += static_cast<char>(digit(value[i + 1]) * 16 + digit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The state of one transfer. libcurl keeps raw pointers to this object and to error_text, so it
// must stay at one address for as long as the easy handle lives.
struct Download::Impl {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    Limits limits;
    std::string url;
    std::string proxy;
    char error_text[CURL_ERROR_SIZE] = {};

    // Set at the blank line that closes the final reply's headers and never taken back; it also
    // separates "no answer" from "broke off" in the errors.
    bool headers_done = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    std::map<std::string, std::string> headers;  // final reply's, names in lower case
    bool block_has_location = false;

    // False until read_body; meanwhile on_body refuses data.
    bool accepting = false;
    std::size_t piece_size = 1024;
    // Bytes received but not yet handed on; fewer than piece_size remain after a successful
    // on_body.
    std::string pending;
    // The caller's function, borrowed for the duration of read_body only.
    const std::function<void(std::string_view)>* sink = nullptr;
    std::exception_ptr sink_error;
    bool too_large = false;
    std::uint64_t received = 0;
    Clock::time_point last_activity = Clock::now();

    // The easy handle has to leave the multi handle before either is cleaned up. Handles may be
    // null here when setup failed halfway.
    ~Impl() {
        if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (multi != nullptr) curl_multi_cleanup(multi);
    }

    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto& self = *static_cast<Impl*>(user);
        const std::string_view line(data, size * count);
        self.last_activity = Clock::now();
        // libcurl passes the headers of every reply in a redirect chain. A status line opens a new
        // block, so what the previous reply sent is dropped.
        if (line.starts_with("HTTP/")) {
            self.headers.clear();
            self.block_has_location = false;
        } else if (trim(line).empty()) {
            long code = 0;
            // The blank line ends a block, and the code now known is that block's. After a
            // followed redirect headers_done stays false and the wait goes on.
            curl_easy_getinfo(self.easy, CURLINFO_RESPONSE_CODE, &code);
            if (is_final_status(code, self.block_has_location)) self.headers_done = true;
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            const std::string name = lower(trim(line.substr(0, colon)));
            // A header sent twice keeps its last value. Only the first colon separates, so values
            // may contain colons.
            self.headers[name] = trim(line.substr(colon + 1));
            if (name == "location") self.block_has_location = true;
        }
        return size * count;
    }

    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto& self = *static_cast<Impl*>(user);
        const std::size_t n = size * count;
        // libcurl keeps refused data and delivers it again once the pause is lifted. Returning
        // before the counting below means no byte is counted twice.
        if (!self.accepting) return CURL_WRITEFUNC_PAUSE;
        self.last_activity = Clock::now();
        self.received += n;
        // Catches replies that announced no length or a wrong one. Returning 0 makes libcurl abort
        // with a plain write error, so the flag records the real reason for raise_failure.
        if (self.received > self.limits.max_bytes) {
            self.too_large = true;
            return 0;
        }
        self.pending.append(data, n);
        try {
            std::size_t start = 0;
            // With pieces of 1024 and 2300 bytes pending, two pieces go out and 252 bytes stay.
            // The front is erased once after the loop, not per piece, to spare moving the rest
            // each time.
            while (self.pending.size() - start >= self.piece_size) {
                (*self.sink)(std::string_view(self.pending).substr(start, self.piece_size));
                start += self.piece_size;
            }
            self.pending.erase(0, start);
        } catch (...) {
            // An exception must not pass through libcurl's C code, so it is stored here and
            // rethrown by raise_failure after the transfer has ended.
            self.sink_error = std::current_exception();
            return 0;
        }
        return n;
    }

    // Needs url and limits to be set already. Nothing is sent here; the transfer begins with the
    // first curl_multi_perform in drive.
    void setup() {
        global_init();
        easy = curl_easy_init();
        multi = curl_multi_init();
        if (easy == nullptr || multi == nullptr)
            throw std::runtime_error("The HTTP client could not be started.");
        proxy = proxy_for(url);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Set even when empty: that tells libcurl to connect directly instead of consulting the
        // environment itself.
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        // Otherwise a proxy's own 200 reply to CONNECT would reach on_header and be taken for the
        // final reply.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.max_redirects);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(limits.connect_timeout.count()));
        // Refuses a reply by its announced length, before its body is read; on_body counts the
        // bytes that really arrive.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_bytes));
        // Keeps libcurl from using signals for its timeouts, which does not go well with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::on_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_multi_add_handle(multi, easy);
    }

    // Runs the transfer until `done` holds or it ends; bounded by `deadline` and, while the
    // body is read, by the stall limit.
    template <class Done>
    void drive(Done done, Clock::time_point deadline, bool check_stall) {
        while (!finished && !done()) {
            int running = 0;
            // Does what is possible without blocking; on_header and on_body are called from in
            // here.
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    finished = true;
                    result = msg->data.result;
                }
            }
            // Asked again before the clock is read, so a transfer that got there in this very
            // round is not reported as timed out.
            if (finished || done()) break;
            const auto now = Clock::now();
            if (now >= deadline) {
                throw_timeout("The server at " + url + " did not answer in time");
            }
            if (check_stall && now - last_activity >= limits.stall_timeout) {
                throw_timeout("The download from " + url + " stalled");
            }
            // Sleeps until the socket has something or 100 ms have passed, so the limits above are
            // also checked while nothing arrives.
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }

    // An expired wait is a connection failure, also once the headers are in (a reply that
    // stalls halfway): callers tell "server not reachable" from "unreadable reply" by this kind.
    [[noreturn]] void throw_timeout(const std::string& what) {
        // The order decides who is blamed: once the request is out, the wait is for an answer,
        // even through a proxy. Before that, a configured proxy is the party that was being
        // contacted.
        if (headers_done || request_sent()) throw AnswerTimeout(what + ".");
        if (!proxy.empty()) throw ProxyError(what + " through the proxy " + proxy + ".");
        throw ConnectionError(what + ".");
    }

    // Whether the connection (with its TLS handshake) was made and the request sent.
    bool request_sent() const {
        curl_off_t pretransfer = 0;
        return curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK &&
               pretransfer > 0;
    }

    std::string describe() const {
        return error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(result);
    }

    // Turns a failed end of the transfer into the matching exception.
    void raise_failure() {
        // Our own aborts come first, because libcurl reports them as a mere write error that the
        // switch below would misname.
        if (sink_error) std::rethrow_exception(sink_error);
        const std::string detail = describe();
        if (too_large || result == CURLE_FILESIZE_EXCEEDED) {
            throw TransferError("The reply from " + url + " is larger than " +
                                std::to_string(limits.max_bytes) + " bytes");
        }
        switch (result) {
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_PROXY:
                throw ProxyError("The proxy " + proxy + " failed: " + detail);
            case CURLE_COULDNT_CONNECT:
            case CURLE_OPERATION_TIMEDOUT:
                // With a proxy set, the connection that failed was the one to the proxy. No
                // overall libcurl timeout is set on this handle, so a timeout here stems from the
                // connect limit.
                if (!proxy.empty())
                    throw ProxyError("The proxy " + proxy + " could not be reached: " + detail);
                throw ConnectionError("Could not connect to " + url + ": " + detail);
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_SEND_ERROR:
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT:
            case CURLE_TOO_MANY_REDIRECTS:
                throw ConnectionError("Could not connect to " + url + ": " + detail);
            default:
                // For all other errors the headers decide: a connection cut in the middle of the
                // body is a TransferError, one cut before the reply was in is a ConnectionError.
                if (!headers_done)
                    throw ConnectionError("Could not connect to " + url + ": " + detail);
                throw TransferError("The reply from " + url + " broke off: " + detail);
        }
    }
};

Download::Download(const std::string& url, const Limits& limits) : impl_(std::make_unique<Impl>()) {
    impl_->url = url;
    impl_->limits = limits;
    impl_->setup();
    impl_->drive([this] { return impl_->headers_done; }, Clock::now() + limits.header_timeout,
                 false);
    // A failure counts even if the headers did arrive, for instance when the announced length
    // exceeds max_bytes. The next line covers a transfer that ended without any final header
    // block.
    if (impl_->finished && impl_->result != CURLE_OK) impl_->raise_failure();
    if (!impl_->headers_done) impl_->raise_failure();
}

Download::~Download() = default;

// Error codes such as 404 or 500 are ordinary replies here and throw nothing, so callers have to
// look at the status.
long Download::status() const {
    long code = 0;
    curl_easy_getinfo(impl_->easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::optional<std::string> Download::header(std::string_view name) const {
    const auto it = impl_->headers.find(lower(name));
    if (it == impl_->headers.end()) return std::nullopt;
    return it->second;
}

std::string Download::charset() const {
    const auto type = header("content-type");
    if (!type) return {};
    const std::string low = lower(*type);
    const auto at = low.find("charset=");
    if (at == std::string::npos) return {};
    // The position found in the lowered copy is applied to the original, which keeps the value's
    // case; this needs both to have the same length. From `text/html; Charset="UTF-8"; x=1` the
    // steps leave `"UTF-8"; x=1`, then `"UTF-8"`, then `UTF-8`.
    std::string value = trim(std::string_view(*type).substr(at + 8));
    value = value.substr(0, value.find(';'));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return trim(value);
}

void Download::read_body(const std::function<void(std::string_view)>& on_piece,
                         std::size_t piece_size) {
    Impl& d = *impl_;
    d.sink = &on_piece;
    // A size of 0 would keep the loop in on_body from ever advancing.
    d.piece_size = std::max<std::size_t>(piece_size, 1);
    d.accepting = true;
    d.last_activity = Clock::now();
    // May call on_body before it returns, so the sink, the piece size and `accepting` have to be
    // in place by now. last_activity was renewed too, or the time since the headers would count as
    // a stall.
    curl_easy_pause(d.easy, CURLPAUSE_CONT);
    d.drive([] { return false; }, Clock::now() + d.limits.total_timeout, true);
    if (d.result != CURLE_OK || d.sink_error) d.raise_failure();
    // The shorter last piece. When the body is an exact multiple of the piece size, or empty,
    // nothing is left to hand on.
    if (!d.pending.empty()) {
        on_piece(d.pending);
        d.pending.clear();
    }
}

Reply get(const std::string& url, const Limits& limits) {
    Download download(url, limits);
    Reply reply;
    reply.status = download.status();
    reply.charset = download.charset();
    // The pieces are simply joined, so their size does not affect the result.
    download.read_body([&reply](std::string_view piece) { reply.body.append(piece); }, 16384);
    return reply;
}

}  // namespace helpers::update_http

namespace helpers::update_http {

namespace {

struct EasyHandle {
    CURL* handle = curl_easy_init();
    EasyHandle() = default;
    ~EasyHandle() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;
};

}  // namespace

long head_status(const std::string& url, std::chrono::milliseconds timeout) {
    global_init();
    EasyHandle easy;
    if (easy.handle == nullptr) throw std::runtime_error("The HTTP client could not be started.");
    char error_text[CURL_ERROR_SIZE] = {};
    const std::string proxy = proxy_for(url);
    // Milliseconds for both limits below. Zero would not mean "at once": libcurl reads it as its
    // default connect limit and no overall limit.
    const long limit = static_cast<long>(timeout.count());
    curl_easy_setopt(easy.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.handle, CURLOPT_NOBODY, 1L);
    // A redirect is therefore reported by its own code, such as 302.
    curl_easy_setopt(easy.handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy.handle, CURLOPT_CONNECTTIMEOUT_MS, limit);
    curl_easy_setopt(easy.handle, CURLOPT_TIMEOUT_MS, limit);
    curl_easy_setopt(easy.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_ERRORBUFFER, error_text);
    const CURLcode result = curl_easy_perform(easy.handle);
    if (result != CURLE_OK) {
        const std::string detail =
            error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(result);
        // Unlike Download, this does not single out a failing proxy.
        throw ConnectionError("No answer from " + url + ": " + detail);
    }
    long code = 0;
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace helpers::update_http
