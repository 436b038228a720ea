// HEAD requests, and telling a silent server from one that cannot be reached.
#include <gtest/gtest.h>

#include <chrono>

#include "fakes/simple_http_server.h"
#include "helpers/update_http.h"

namespace {

using namespace helpers::update_http;
using ovu_test::SimpleHttpServer;
using namespace std::chrono_literals;

// The server is destroyed on return, so its port number then leads to a refused connection.
int closed_port() {
    SimpleHttpServer gone;
    return gone.port();
}

// Each phase gets one second, which keeps the failing requests short whichever limit applies.
Limits short_limits() {
    Limits l;
    l.connect_timeout = 1000ms;
    l.header_timeout = 1000ms;
    l.total_timeout = 1000ms;
    l.stall_timeout = 1000ms;
    return l;
}

TEST(UpdateHttpHead, StatusIsReportedAndRedirectsAreNotFollowed) {
    SimpleHttpServer server;
    server.set("/ok.pdf", {200, "pdf"});
    server.set("/moved.pdf", {302, "", "text/plain", "/elsewhere.pdf"});
    server.set("/gone.pdf", {404, "missing", "text/plain"});
    EXPECT_EQ(head_status(server.base_url() + "/ok.pdf", 3s), 200);
    EXPECT_EQ(head_status(server.base_url() + "/moved.pdf", 3s), 302);
    EXPECT_EQ(head_status(server.base_url() + "/gone.pdf", 3s), 404);
    // The exact list shows that HEAD was used and that /elsewhere.pdf was never asked for.
    const std::vector<std::string> expected{"HEAD /ok.pdf", "HEAD /moved.pdf", "HEAD /gone.pdf"};
    EXPECT_EQ(server.requests(), expected);
}

TEST(UpdateHttpHead, NoAnswerIsAConnectionError) {
    EXPECT_THROW(head_status("http://127.0.0.1:" + std::to_string(closed_port()) + "/m.pdf", 3s),
                 ConnectionError);
    // This server accepts the connection but does not answer. head_status() reports that as the
    // same ConnectionError as a refusal, unlike get() in the next test.
    SimpleHttpServer server;
    server.set("/m.pdf", SimpleHttpServer::Answer::stalled());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(head_status(server.base_url() + "/m.pdf", 500ms), ConnectionError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(UpdateHttpAnswerTimeout, ASilentServerIsToldFromAnUnreachableOne) {
    SimpleHttpServer server;
    server.set("/ch.php", SimpleHttpServer::Answer::stalled());
    // The connection is made and the request goes out, so only the answer is missing.
    EXPECT_THROW(get(server.base_url() + "/ch.php", short_limits()), AnswerTimeout);
    // EXPECT_THROW with ConnectionError would also accept a type derived from it. Handlers that
    // catch AnswerTimeout first tell the two apart.
    try {
        get("http://127.0.0.1:" + std::to_string(closed_port()) + "/ch.php", short_limits());
        FAIL() << "no failure";
    } catch (const AnswerTimeout&) {
        FAIL() << "a refused connection is no answer time-out";
    } catch (const ConnectionError&) {
    }
    // TLS spoken to a plain server never completes its handshake: no request went out.
    try {
        get("https://127.0.0.1:" + std::to_string(server.port()) + "/ch.php", short_limits());
        FAIL() << "no failure";
    } catch (const AnswerTimeout&) {
        // The server does listen on this port, so a successful TCP connection alone must not turn
        // a failure into an answer time-out.
        FAIL() << "a failed handshake is no answer time-out";
    } catch (const ConnectionError&) {
    }
}

}  // namespace
