/*
 * Runs the TCP client against peers on the local machine and checks the ErrorKind that each
 * failure carries. Connections are refused, left unanswered or aborted, and reads meet silence,
 * waiting bytes, an endless stream or its end. The abort tests share one Canceller between the
 * client and the thread that aborts, and the client must notice it both while blocked and between
 * successful reads. Time limits on the waits are generous, so that a slow machine does not fail
 * them.
 */
#include "helpers/tcp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "fakes/fake_service.h"

namespace {

using namespace helpers::tcp_client;
using namespace std::chrono_literals;
using Fake = ovu_test::FakeService;

// An action that throws nothing is recorded as a failure here, so a caller that expects `other`
// cannot pass by accident on the value returned at the end. Exceptions that are not a NetError go
// through to the test framework.
ErrorKind kind_of_failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const NetError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::other;
}

// Blanks around the number are accepted, and the range is 1 to 65535 inclusive. Signs, fractions,
// hexadecimal and trailing letters are refused instead of being read up to the first odd
// character.
TEST(ParsePort, OnlyPortNumbers) {
    EXPECT_EQ(parse_port("8173"), 8173);
    EXPECT_EQ(parse_port(" 1 "), 1);
    EXPECT_EQ(parse_port("65535"), 65535);
    for (const char* bad : {"", "0", "65536", "81a3", "-1", "8173.0", "0x10"})
        EXPECT_EQ(kind_of_failure([&] { parse_port(bad); }), ErrorKind::other) << bad;
}

TEST(TcpClient, KindsOfConnectionFailure) {
    Fake fake;
    // Taken while the fake still listens; after the next line connections to this port are
    // refused.
    const std::string port = fake.port_text();
    fake.set_listening(Fake::Port::communication, false);
    TcpClient refused;
    EXPECT_EQ(kind_of_failure([&] { refused.connect("127.0.0.1", port, 1s); }), ErrorKind::refused);
    TcpClient bad_address;
    // The address has to be numeric. Resolving the name would lead to the closed port and give
    // `refused`, so `other` shows that the text itself was rejected.
    EXPECT_EQ(kind_of_failure([&] { bad_address.connect("localhost", port, 1s); }),
              ErrorKind::other);
    EXPECT_FALSE(bad_address.is_open());  // nothing was attempted

    // The limit passed is 300 ms; the 3 s bound only shows that the client's own limit ended the
    // attempt, not a longer one of the system.
    const auto started = std::chrono::steady_clock::now();
    TcpClient silent;
    EXPECT_EQ(kind_of_failure([&] {
                  silent.connect("127.0.0.1", std::to_string(fake.blackhole_port()), 300ms);
              }),
              ErrorKind::timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(TcpClient, AbortEndsAWaitAtOnceFromAnotherThread) {
    Fake fake;
    fake.misbehave("download_zlvstat", Fake::Misbehaviour::never_answer);
    auto canceller = std::make_shared<Canceller>();
    TcpClient client(canceller);
    client.connect("127.0.0.1", fake.port_text(), 1s);
    client.send_all("<i-message type=\"download_zlvstat\"></i-message>", 1s);
    client.shutdown_write();
    // With no time limit on the receive, only the abort can end it. The future is declared after
    // `client`, so it is destroyed first and waits for the thread that still uses the client.
    auto waiting = std::async(std::launch::async, [&] {
        return kind_of_failure([&] { client.receive(2048, std::nullopt); });
    });
    // Gives the other thread time to block in receive() before the abort comes.
    std::this_thread::sleep_for(100ms);
    const auto aborted_at = std::chrono::steady_clock::now();
    canceller->abort();
    ASSERT_EQ(waiting.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), ErrorKind::aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - aborted_at, 1s);
    // Later waits on an aborted canceller fail at once too.
    TcpClient later(canceller);
    EXPECT_EQ(kind_of_failure([&] { later.connect("127.0.0.1", fake.port_text(), 1s); }),
              ErrorKind::aborted);
}

// A peer on 127.0.0.1 whose socket the test holds itself, so it can tell when every byte it
// sent has reached the client's side.
class RawPeer {
  public:
    // Port 0 lets the system choose a free port, which getsockname() can report only after bind().
    // Failures are recorded with ADD_FAILURE because the fatal assertions return from the
    // function, which a constructor does not allow.
    RawPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listener";
        port_ = ntohs(address.sin_port);
    }
    // A descriptor still at -1 was never opened and is skipped.
    ~RawPeer() {
        for (int fd : {peer_, listener_})
            if (fd >= 0) ::close(fd);
    }
    std::string port_text() const { return std::to_string(port_); }
    // Blocks until a connection is there, so call it after the client's connect(). That connect
    // succeeds first because the listener's backlog completes it.
    void accept() { peer_ = ::accept(listener_, nullptr, nullptr); }
    // MSG_NOSIGNAL turns a closed connection into an error result instead of a SIGPIPE that would
    // end the test program. A partial send counts as a failure.
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // True once the client's side has acknowledged every byte sent (nothing left in flight).
    bool all_delivered() const {
        // SIOCOUTQ reports the bytes not yet acknowledged by the other side. A failing ioctl
        // yields false, so the caller keeps waiting until its own deadline.
        int unsent = -1;
        return ::ioctl(peer_, SIOCOUTQ, &unsent) == 0 && unsent == 0;
    }

  private:
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

TEST(TcpClient, EveryReadSeesTheAbortWhileBytesKeepArriving) {
    // Bytes already waiting: a read after the abort still fails, it does not hand them out.
    {
        RawPeer peer;
        auto canceller = std::make_shared<Canceller>();
        TcpClient client(canceller);
        client.connect("127.0.0.1", peer.port_text(), 1s);
        peer.accept();
        peer.send(std::string(16 * 1024, 'x'));
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!peer.all_delivered() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(peer.all_delivered());
        // One byte read before the abort shows that the data is there and leaves 16,383 bytes
        // waiting for the read that must fail.
        EXPECT_EQ(client.receive(1, std::nullopt), "x");
        canceller->abort();
        EXPECT_EQ(kind_of_failure([&] { client.receive(2048, std::nullopt); }), ErrorKind::aborted);
        EXPECT_EQ(kind_of_failure([&] { client.send_all("late", 1s); }), ErrorKind::aborted);
    }
    // A read loop on a stream that never pauses ends once another thread aborts it. The fake
    // goes first when the test fails, so its close ends the loop instead of a hang.
    auto canceller = std::make_shared<Canceller>();
    std::atomic<std::size_t> received{0};
    // A future from std::async blocks in its destructor until the body ends. `canceller` and
    // `received` are declared before it because the body uses them by reference and they must
    // outlive it.
    std::future<ErrorKind> loop;
    Fake fake;
    fake.set_output_generator(Fake::endless_document(), 0ms);
    // The port is captured by value, computed in this thread, so the body never touches `fake`.
    loop = std::async(std::launch::async, [&, port = fake.port_text(Fake::Port::output)] {
        TcpClient client(canceller);
        client.connect("127.0.0.1", port, 1s);
        return kind_of_failure([&] {
            for (;;) {
                const std::string bytes = client.receive(2048, std::nullopt);
                // An empty read is the end of the stream. Throwing here ends the loop with a kind
                // that fails the comparison below, where it would otherwise spin.
                if (bytes.empty()) throw NetError(ErrorKind::other, "closed");
                received += bytes.size();
            }
        });
    });
    // 1 MiB takes at least 512 reads of 2048 bytes, so the abort lands in a loop that is well
    // under way.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (received < 1024 * 1024 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(received, 1024u * 1024u);
    canceller->abort();
    ASSERT_EQ(loop.wait_for(2s), std::future_status::ready)
        << "the read loop did not see the abort";
    EXPECT_EQ(loop.get(), ErrorKind::aborted);
}

TEST(TcpClient, ReceiveSeesTheEndOfTheStream) {
    Fake fake;
    TcpClient client;
    client.connect("127.0.0.1", fake.port_text(), 1s);
    client.send_all("<i-message type=\"i_reset\"></i-message>", 1s);
    client.shutdown_write();
    // The end of the stream is an empty string, not an exception.
    EXPECT_EQ(client.receive(2048, 2s), "");
    // The recorded connection is looked up only once the fake reports one, so that index 0 exists.
    ASSERT_TRUE(fake.wait_for("i_reset", 1));
    EXPECT_EQ(fake.connections_of("i_reset")[0].raw, "<i-message type=\"i_reset\"></i-message>");
}

}  // namespace
