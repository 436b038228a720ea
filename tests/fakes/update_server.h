#pragma once
// A fake update server on 127.0.0.1 (ephemeral port) that answers the update query per channel
// and serves an installer and its detached signature, well or badly as a test asks.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vorpel_helpers/log.h"

namespace httplib {
class Server;
}

namespace ovu_test {

class FakeUpdateServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string content_type = "text/html";
    };
    enum class Delivery {
        Sized,     // Content-Length and the whole body
        Chunked,   // no Content-Length
        CutShort,  // announces the whole length, sends half and closes
        Slow,      // Content-Length, then the body in small pieces with pauses
        Stalled,   // Content-Length, half of the body, then silence
    };

    FakeUpdateServer();
    ~FakeUpdateServer();
    FakeUpdateServer(const FakeUpdateServer&) = delete;
    FakeUpdateServer& operator=(const FakeUpdateServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>", what an update reply's `loc` starts with.
    std::string host() const;
    // The base address of the query: "http://127.0.0.1:<port>/check.php?sw=zelvo-ovu".
    std::string query_url() const;
    // `loc` of the installer: host and path without scheme.
    std::string installer_loc() const;

    // The answer to check.php for channel `ch`; channels without one get 404.
    void set_check(const std::string& channel, Answer answer);
    void set_installer(std::string bytes, Delivery delivery = Delivery::Sized, int status = 200);
    // nullopt: the signature is answered with 404.
    void set_signature(std::optional<std::string> signature);
    // Answered to every request: a redirect to `target`.
    void redirect_installer_to(std::string target);

    // Paths with query of every request, in order of arrival.
    std::vector<std::string> requests() const;
    // How many bytes of the installer body were handed to the network.
    std::size_t installer_bytes_sent() const;

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> checks_;
    std::string installer_;
    Delivery delivery_ = Delivery::Sized;
    int installer_status_ = 200;
    std::optional<std::string> signature_;
    std::optional<std::string> redirect_;
    std::vector<std::string> requests_;
    std::size_t installer_sent_ = 0;
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
};

// The INI text of an update reply.
std::string update_ini(const std::string& ver, const std::string& loc = "",
                       const std::string& md5 = "");

// A fresh Ed25519 key pair for a test: signs bytes and writes its public key as PEM.
class TestSigner {
  public:
    TestSigner();
    ~TestSigner();
    TestSigner(const TestSigner&) = delete;
    TestSigner& operator=(const TestSigner&) = delete;
    std::string sign(const std::string& bytes) const;
    void write_public_key(const std::filesystem::path& pem) const;

  private:
    struct Key;
    std::unique_ptr<Key> key_;
};

// Collects what the main log receives while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<vorpel_helpers::log::Record> records() const;
    // Messages at exactly `level`.
    std::vector<std::string> messages(int level) const;

  private:
    class Handler;
    std::shared_ptr<Handler> handler_;
    int old_level_;
};

// Waits up to `limit` for the file to exist.
bool wait_for_file(const std::filesystem::path& file,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace ovu_test
