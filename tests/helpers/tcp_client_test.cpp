#include "helpers/tcp_client.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "fakes/fake_service.h"

namespace {

using namespace helpers::tcp_client;
using namespace std::chrono_literals;
using Fake = ovu_test::FakeService;

ErrorKind kind_of_failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const NetError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::other;
}

TEST(ParsePort, OnlyPortNumbers) {
    EXPECT_EQ(parse_port("8173"), 8173);
    EXPECT_EQ(parse_port(" 1 "), 1);
    EXPECT_EQ(parse_port("65535"), 65535);
    for (const char* bad : {"", "0", "65536", "81a3", "-1", "8173.0", "0x10"})
        EXPECT_EQ(kind_of_failure([&] { parse_port(bad); }), ErrorKind::other) << bad;
}

TEST(TcpClient, KindsOfConnectionFailure) {
    Fake fake;
    const std::string port = fake.port_text();
    fake.set_listening(Fake::Port::communication, false);
    TcpClient refused;
    EXPECT_EQ(kind_of_failure([&] { refused.connect("127.0.0.1", port, 1s); }), ErrorKind::refused);
    TcpClient bad_address;
    EXPECT_EQ(kind_of_failure([&] { bad_address.connect("localhost", port, 1s); }),
              ErrorKind::other);
    EXPECT_FALSE(bad_address.is_open());  // nothing was attempted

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
    auto waiting = std::async(std::launch::async, [&] {
        return kind_of_failure([&] { client.receive(2048, std::nullopt); });
    });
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

TEST(TcpClient, ReceiveSeesTheEndOfTheStream) {
    Fake fake;
    TcpClient client;
    client.connect("127.0.0.1", fake.port_text(), 1s);
    client.send_all("<i-message type=\"i_reset\"></i-message>", 1s);
    client.shutdown_write();
    EXPECT_EQ(client.receive(2048, 2s), "");
    ASSERT_TRUE(fake.wait_for("i_reset", 1));
    EXPECT_EQ(fake.connections_of("i_reset")[0].raw, "<i-message type=\"i_reset\"></i-message>");
}

}  // namespace
