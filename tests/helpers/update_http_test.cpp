/*
 * Runs the update client's HTTP helpers against a fake update server that each networked test
 * builds for itself. The encoding tests need no network; the others call get for a whole reply or
 * Download for a body handed over in pieces, and check which exception type a failure ends in.
 * That type is the contract here: ProxyError, ConnectionError and TransferError must stay
 * distinguishable. Environment changes and servers last only as long as the test's scope, so no
 * test depends on another.
 */
#include "helpers/update_http.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "fakes/update_server.h"

namespace {

using namespace helpers::update_http;
using ovu_test::FakeUpdateServer;

// A port nobody listens on: one a server had and gave back.
int closed_port() {
    // The port number is read before the server is destroyed at the end of the function, so the
    // caller receives it once the listener has gone.
    FakeUpdateServer gone;
    return gone.port();
}

// Holds an environment variable at a value for one scope. Several objects may be nested on the
// same name, because they are destroyed in reverse order and each puts back what it found.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // empty optional means the variable was unset, which differs from set but empty.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

Limits quick() {
    Limits l;
    l.connect_timeout = std::chrono::milliseconds(2000);
    l.total_timeout = std::chrono::milliseconds(3000);
    l.header_timeout = std::chrono::milliseconds(3000);
    // Far below the total limit of 3000 ms, so a stalled transfer ends through this limit first.
    l.stall_timeout = std::chrono::milliseconds(300);
    return l;
}

TEST(UpdateHttp, EncodesOnlyWhatMayNotStandInAUrl) {
    EXPECT_EQ(encode_url("http://h:8/check.php?sw=zelvo-ovu&ch=a_b~c.d&cur=1.2+x%20"),
              "http://h:8/check.php?sw=zelvo-ovu&ch=a_b~c.d&cur=1.2+x%20");
    // Escaping works byte by byte, so the two UTF-8 bytes of one letter become two escapes. A
    // percent sign is left alone, as x%20 above shows, and existing escapes are not doubled.
    EXPECT_EQ(encode_url("http://h/p?ch=my channel\"<>"), "http://h/p?ch=my%20channel%22%3C%3E");
    EXPECT_EQ(encode_url("h/\xC3\xA4\n"), "h/%C3%A4%0A");
}

TEST(UpdateHttp, QueryValuesAreEncodedWholeAndDecodedBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"stable", "stable"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"a&cur=0 b#c+d", "a%26cur%3D0%20b%23c%2Bd"},
        {"50%/?\xC3\xA4", "50%25%2F%3F%C3%A4"},
        {"", ""},
    };
    for (const auto& [value, encoded] : cases) {
        EXPECT_EQ(encode_query_value(value), encoded) << value;
        EXPECT_EQ(encode_url(encoded), encoded) << "nothing left for the address encoding";
        EXPECT_EQ(decode_query_value(encoded), value) << encoded;
    }
    // A percent sign without two hex digits after it is kept literally rather than refused.
    for (const char* loose : {"50%", "%4", "%zz", "a%"})
        EXPECT_EQ(decode_query_value(loose), loose);
    EXPECT_EQ(decode_query_value("%4a%4A"), "JJ");
}

TEST(UpdateHttp, GetReturnsStatusAndBody) {
    FakeUpdateServer server;
    server.set_check("stable", {200, "[update]\nver = 1.0\n", "text/plain; charset=utf-8"});
    const Reply ok = get(server.query_url() + "&ch=stable", quick());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "[update]\nver = 1.0\n");
    EXPECT_EQ(ok.charset, "utf-8");
    // An HTTP error status comes back as an ordinary Reply; it does not throw.
    const Reply missing = get(server.query_url() + "&ch=other", quick());
    EXPECT_EQ(missing.status, 404);
}

TEST(UpdateHttp, UnreachableServerAndProxyAreConnectionFailuresOfTheirOwnKind) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/check.php";
    // Handlers are tried from top to bottom, so ProxyError has to come first to be told apart
    // should it derive from ConnectionError.
    try {
        get(url, quick());
        FAIL() << "no failure";
    } catch (const ProxyError&) {
        FAIL() << "not a proxy failure";
    } catch (const ConnectionError&) {
    }
    // A proxy that cannot be reached; the host is a name so that the proxy is asked for it.
    const ScopedEnv proxy("http_proxy", "http://127.0.0.1:" + std::to_string(closed_port()));
    // Emptied so that a setting inherited from the machine cannot exempt the host from the proxy.
    const ScopedEnv no_proxy("no_proxy", "");
    EXPECT_THROW(get("http://update.invalid/check.php", quick()), ProxyError);
    // The suffix .invalid covers update.invalid, so the request goes direct. That top-level domain
    // is reserved and does not resolve, which leaves a plain connection failure.
    const ScopedEnv bypass("no_proxy", "example.org,.invalid");
    try {
        get("http://update.invalid/check.php", quick());
        FAIL() << "no failure";
    } catch (const ProxyError&) {
        FAIL() << "the proxy was used for a host of no_proxy";
    } catch (const ConnectionError&) {
    }
    // Loopback is reached directly whatever the proxy settings say.
    FakeUpdateServer server;
    // The dead proxy is still set and no_proxy does not list loopback, so receiving the body
    // proves that the proxy was not asked.
    server.set_check("stable", {200, "x"});
    EXPECT_EQ(get(server.query_url() + "&ch=stable", quick()).body, "x");
}

TEST(UpdateHttp, RepliesAreCappedAndRedirectsStayOnHttp) {
    FakeUpdateServer server;
    server.set_check("big", {200, std::string(5000, 'x')});
    Limits small = quick();
    small.max_bytes = 4096;
    EXPECT_THROW(get(server.query_url() + "&ch=big", small), TransferError);

    server.redirect_installer_to("file:///etc/passwd");
    EXPECT_THROW(get("http://" + server.installer_loc(), quick()), ConnectionError);
}

TEST(UpdateHttp, DownloadHandsOnWholePiecesOfTheBody) {
    FakeUpdateServer server;
    // Two full pieces of 1024 bytes and one byte over. As 7 is odd, i * 7 runs through all 256
    // byte values, zero bytes included, so any text handling of the body would show.
    std::string body(2049, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    for (const auto delivery :
         {FakeUpdateServer::Delivery::Sized, FakeUpdateServer::Delivery::Chunked,
          FakeUpdateServer::Delivery::Slow}) {
        server.set_installer(body, delivery);
        Download download("http://" + server.installer_loc(), quick());
        EXPECT_EQ(download.status(), 200);
        EXPECT_EQ(download.header("Content-Length").has_value(),
                  delivery != FakeUpdateServer::Delivery::Chunked);
        std::vector<std::size_t> sizes;
        std::string got;
        download.read_body([&](std::string_view piece) {
            sizes.push_back(piece.size());
            got.append(piece);
        });
        // Piece sizes do not depend on how the server delivers: partial arrivals are gathered
        // until 1024 bytes are there, and only the last piece may be shorter.
        EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, 1}));
        EXPECT_EQ(got, body);
    }
}

// A reply cut short is unreadable; one that stalls is a time-out, which callers treat as a
// server they could not reach.
TEST(UpdateHttp, BrokenDownloadsFail) {
    FakeUpdateServer server;
    // Returns std::string so that EXPECT_EQ compares text; two const char pointers would be
    // compared by address.
    const auto kind = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const ProxyError&) {
            return "proxy";
        } catch (const ConnectionError&) {
            return "connection";
        } catch (const TransferError&) {
            return "transfer";
        }
        return "none";
    };
    const std::pair<FakeUpdateServer::Delivery, const char*> cases[] = {
        {FakeUpdateServer::Delivery::CutShort, "transfer"},
        {FakeUpdateServer::Delivery::Stalled, "connection"},
    };
    for (const auto& [delivery, expected] : cases) {
        server.set_installer(std::string(10000, 'a'), delivery);
        // Constructed outside kind, because the headers still arrive and only reading the body is
        // expected to fail.
        Download download("http://" + server.installer_loc(), quick());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(kind([&] { download.read_body([](std::string_view) {}); }), expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(kind([&] { get("http://" + server.installer_loc(), quick()); }), expected);
    }
}

TEST(UpdateHttp, AFailingReceiverEndsTheDownload) {
    FakeUpdateServer server;
    server.set_installer(std::string(5000, 'a'));
    Download download("http://" + server.installer_loc(), quick());
    int pieces = 0;
    // The 5000 bytes would make five pieces. The receiver's own exception must come through with
    // its type unchanged, and the count of 2 shows that no piece follows the throw.
    EXPECT_THROW(download.read_body([&](std::string_view) {
        if (++pieces == 2) throw std::runtime_error("disk full");
    }),
                 std::runtime_error);
    EXPECT_EQ(pieces, 2);
}

}  // namespace
