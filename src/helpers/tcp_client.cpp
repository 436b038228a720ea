/*
 * Gives blocking-style connect, send and receive on top of a non-blocking IPv4 socket. Each
 * operation tries its system call first and, when that would block, goes to wait_for, which polls
 * the socket together with the canceller's pipe, so an abort from another thread ends the wait.
 * Failures leave as NetError, with system error numbers sorted into kinds by kind_of. Sending and
 * receiving need an earlier connect, and a new connect drops the socket held before.
 */
#include "helpers/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "helpers/text_forms.h"

namespace helpers::tcp_client {

namespace {

std::string system_text(int error_number) {
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be the buffer.
    return strerror_r(error_number, buffer, sizeof buffer);
}

[[noreturn]] void fail(int error_number) {
    throw NetError(kind_of(error_number), system_text(error_number));
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A deadline already passed must become 0, because poll takes a negative time as a wait
    // without end.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ErrorKind kind_of(int error_number) {
    switch (error_number) {
        case ECONNREFUSED:
            return ErrorKind::refused;
        case ETIMEDOUT:
            return ErrorKind::timed_out;
        case ECONNRESET:
        case EPIPE:
        case ECONNABORTED:
            return ErrorKind::reset;
        default:
            return ErrorKind::other;
    }
}

Canceller::Canceller() {
    // Both ends are non-blocking, so neither abort nor a poller can get stuck on the pipe itself.
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fail(errno);
}

Canceller::~Canceller() {
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void Canceller::abort() {
    // Only the first call writes. The byte is never read back here, so the read end stays readable
    // and wakes every present and later wait.
    if (aborted_.exchange(true)) return;
    const char byte = 1;
    // Only readability counts; a full pipe cannot happen with one byte.
    [[maybe_unused]] const auto written = ::write(fds_[1], &byte, 1);
}

int parse_port(std::string_view port_text) {
    const auto number = text_forms::parse_int(port_text);
    // The range is checked on the 64-bit value before it is narrowed: "65536" is refused here and
    // cannot wrap round to port 0.
    if (!number || *number < 1 || *number > 65535)
        throw NetError(ErrorKind::other, "The port \"" + std::string(port_text) +
                                             "\" is not a number from 1 to 65535.");
    return static_cast<int>(*number);
}

TcpClient::TcpClient(std::shared_ptr<Canceller> canceller) : canceller_(std::move(canceller)) {}

TcpClient::~TcpClient() { close(); }

void TcpClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second close harmless, which matters because connect and the
    // destructor both call this whatever the state.
    fd_ = -1;
}

void TcpClient::throw_if_aborted() const {
    if (canceller_->aborted()) throw NetError(ErrorKind::aborted, "The connection was aborted.");
}

// The deadline is fixed once, so a poll interrupted by a signal resumes with the time left, not
// the full time-out. Without a time-out the deadline goes unused and poll gets -1, waiting until
// the socket is ready or an abort comes.
void TcpClient::wait_for(short events, Timeout timeout) {
    const auto deadline =
        std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        throw_if_aborted();
        pollfd fds[2] = {{fd_, events, 0}, {canceller_->wake_fd(), POLLIN, 0}};
        const int wait = timeout ? remaining_ms(deadline) : -1;
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        // Tested before the time-out and before readiness, so an abort wins when several happen at
        // once.
        if (fds[1].revents != 0 || canceller_->aborted())
            throw NetError(ErrorKind::aborted, "The connection was aborted.");
        if (ready == 0) throw NetError(ErrorKind::timed_out, "timed out");
        // Error and hang-up flags also count as ready, although not asked for; the caller's next
        // system call then reports the actual fault.
        if (fds[0].revents != 0) return;
    }
}

void TcpClient::connect(std::string_view ip, std::string_view port_text, Timeout timeout) {
    const int port = parse_port(port_text);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string ip_text(ip);
    if (::inet_pton(AF_INET, ip_text.c_str(), &address.sin_addr) != 1)
        throw NetError(ErrorKind::other, "The address \"" + ip_text + "\" is not an IPv4 address.");
    throw_if_aborted();
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) fail(errno);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
    if (errno != EINPROGRESS) fail(errno);
    wait_for(POLLOUT, timeout);
    // Becoming writable only says that the attempt has ended. SO_ERROR tells whether it succeeded,
    // and a refused connection shows up here.
    int error_number = 0;
    socklen_t length = sizeof error_number;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error_number, &length) != 0) fail(errno);
    if (error_number != 0) fail(error_number);
}

void TcpClient::send_all(std::string_view bytes, Timeout timeout) {
    if (fd_ < 0) throw NetError(ErrorKind::other, "The socket is not connected.");
    while (!bytes.empty()) {
        throw_if_aborted();
        // MSG_NOSIGNAL turns a write to a broken connection into EPIPE, which kind_of reports as
        // reset, where SIGPIPE could otherwise end the process. The call may take only part of the
        // bytes; the loop goes on with the rest.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
        wait_for(POLLOUT, timeout);
    }
}

std::string TcpClient::receive(std::size_t max_bytes, Timeout timeout) {
    if (fd_ < 0) throw NetError(ErrorKind::other, "The socket is not connected.");
    std::string buffer(max_bytes, '\0');
    for (;;) {
        // Before every read, not only before a wait: a peer that never pauses would otherwise
        // keep the caller reading for as long as it sends.
        throw_if_aborted();
        const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (got >= 0) {
            // Cut to what arrived; 0 bytes, the peer's end of stream, becomes the empty string.
            buffer.resize(static_cast<std::size_t>(got));
            return buffer;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
        wait_for(POLLIN, timeout);
    }
}

void TcpClient::shutdown_write() {
    if (fd_ >= 0 && ::shutdown(fd_, SHUT_WR) != 0) fail(errno);
}

}  // namespace helpers::tcp_client
