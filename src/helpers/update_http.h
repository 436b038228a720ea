#pragma once
// HTTP GET for the update server, over libcurl: bounded waits, capped replies, redirects only
// to http/https and only a few of them, and a download whose body is read only when the caller
// asks for it (the headers arrive first).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace helpers::update_http {

// The server could not be reached, or it did not answer in time (also a reply that stalls).
class ConnectionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The request went out over an established connection, but no answer came in time. A
// connection failure to callers that do not tell the two apart.
class AnswerTimeout : public ConnectionError {
  public:
    using ConnectionError::ConnectionError;
};

// The configured proxy could not be reached or refused the request.
class ProxyError : public ConnectionError {
  public:
    using ConnectionError::ConnectionError;
};

// The reply started but was not received whole (cut short, too large).
class TransferError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Limits {
    std::chrono::milliseconds connect_timeout{10'000};
    // Longest wait for the status line and headers.
    std::chrono::milliseconds header_timeout{30'000};
    // Longest wait for the whole body once it is asked for.
    std::chrono::milliseconds total_timeout{30'000};
    // Longest time without a single byte arriving while the body is read.
    std::chrono::milliseconds stall_timeout{30'000};
    std::uint64_t max_bytes = 1 << 20;
    long max_redirects = 5;
};

// Limits of an update query (a short text reply).
Limits query_limits();
// Limits of an installer download.
Limits download_limits();

// Percent-encodes the characters that may not stand in a URL (blanks, quotes, angle brackets,
// control and non-ASCII bytes, ...); every character that may stand in a URL is kept, so an
// address built by concatenation means what it says.
std::string encode_url(std::string_view url);

// A text as the value of one query key: every byte but ASCII letters, digits and "-._~" is
// percent-encoded, so it can hold neither another key ("&"), a fragment ("#") nor a blank.
std::string encode_query_value(std::string_view value);
// Undoes encode_query_value; a "%" not followed by two hexadecimal digits stays as it is.
std::string decode_query_value(std::string_view value);

// A GET whose status line and headers have arrived; the body waits until read_body.
class Download {
  public:
    // Sends the request and returns once the final reply's headers are in. Throws
    // ConnectionError (ProxyError) when the server cannot be reached or does not answer in time.
    Download(const std::string& url, const Limits& limits);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    long status() const;
    // The value of header `name` (any letter case) of the final reply, if it was sent.
    std::optional<std::string> header(std::string_view name) const;
    // The charset named by the reply's Content-Type, empty when none.
    std::string charset() const;

    // Reads the body and hands it on in pieces of exactly `piece_size` bytes, the last one
    // shorter. An exception thrown by `on_piece` ends the transfer and reaches the caller.
    // Throws TransferError or ConnectionError when the body does not arrive whole.
    void read_body(const std::function<void(std::string_view)>& on_piece,
                   std::size_t piece_size = 1024);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct Reply {
    long status = 0;
    std::string body;
    std::string charset;
};

// A whole GET: status and body.
Reply get(const std::string& url, const Limits& limits = query_limits());

// The status of a HEAD request to `url`, redirects not followed; connecting and the whole
// request are each bounded by `timeout`. ConnectionError when no status arrives.
long head_status(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace helpers::update_http
