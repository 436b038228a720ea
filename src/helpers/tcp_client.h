#pragma once
// A small RAII TCP client over POSIX sockets. Our own layer: the service link needs to tell a
// refused connection from a time-out and a reset, and a blocked wait must end at once when
// another thread aborts it (the window closes, the user presses Cancel); four blocking calls do
// not justify an asynchronous framework. IPv4 addresses only, never a name lookup.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace helpers::tcp_client {

using Timeout = std::optional<std::chrono::milliseconds>;

enum class ErrorKind {
    refused,    // the peer refused the connection
    timed_out,  // a connect, send or receive waited longer than its time-out
    reset,      // the peer reset the connection (or it broke while sending)
    aborted,    // another thread aborted the wait
    other,      // any other fault, a bad address or port text included
};

// A failed socket operation. what() is the system's own text ("Connection refused"), or our
// sentence for faults the system does not describe (a port text that is not a port).
class NetError : public std::runtime_error {
  public:
    NetError(ErrorKind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    ErrorKind kind() const { return kind_; }

  private:
    ErrorKind kind_;
};

// Aborts the waits of one or more sockets from any thread. Once aborted it stays aborted: every
// wait, read, send and connect on it, present or future, fails with ErrorKind::aborted, also
// while the peer keeps sending and no read ever has to wait.
class Canceller {
  public:
    Canceller();
    ~Canceller();
    Canceller(const Canceller&) = delete;
    Canceller& operator=(const Canceller&) = delete;

    void abort();
    bool aborted() const { return aborted_.load(); }
    // Becomes readable once aborted; waits poll it beside the socket.
    int wake_fd() const { return fds_[0]; }

  private:
    int fds_[2] = {-1, -1};
    std::atomic<bool> aborted_{false};
};

// The port number of a port text: a decimal number 1..65535 (blanks around it allowed).
// NetError (other) for anything else.
int parse_port(std::string_view port_text);

class TcpClient {
  public:
    explicit TcpClient(std::shared_ptr<Canceller> canceller = std::make_shared<Canceller>());
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Connects to an IPv4 address in dotted form at a port given as text. A bad address or
    // port text fails with NetError (other) before any socket is made.
    void connect(std::string_view ip, std::string_view port_text, Timeout timeout);
    // Sends every byte; the time-out bounds each wait for room to send.
    void send_all(std::string_view bytes, Timeout timeout);
    // One receive of at most `max_bytes`; empty once the peer has closed its side.
    std::string receive(std::size_t max_bytes, Timeout timeout);
    // Half-close: the peer sees the end of what we send.
    void shutdown_write();
    void close();
    bool is_open() const { return fd_ >= 0; }

    const std::shared_ptr<Canceller>& canceller() const { return canceller_; }

  private:
    // NetError (aborted) once the canceller is aborted.
    void throw_if_aborted() const;
    // Waits until the socket is ready for `events` (poll flags); throws on time-out or abort.
    void wait_for(short events, Timeout timeout);

    std::shared_ptr<Canceller> canceller_;
    int fd_ = -1;
};

// The kind of a socket error number.
ErrorKind kind_of(int error_number);

}  // namespace helpers::tcp_client
