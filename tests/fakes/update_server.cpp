/*
 * Gives update tests a loopback HTTP server that offers a version check, an installer and its
 * signature, along with helpers to sign bytes, capture log records and wait for a file. Tests set
 * the answers through setters, and the request handlers read them under one mutex. Installer
 * bodies are sent by providers that run after their handler has returned, so these work on copies
 * and lock again only to count bytes. A shared stop flag ends stalled transfers when the server is
 * destroyed.
 */
#include "fakes/update_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace ovu_test {

namespace {

void pause_for(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

}  // namespace

FakeUpdateServer::FakeUpdateServer() : server_(std::make_unique<httplib::Server>()) {
    // Locks and releases mutex_ by itself, so each handler calls it before taking its own lock;
    // calling it with the lock held would lock twice.
    auto record = [this](const httplib::Request& req) {
        std::string target = req.path;
        if (!req.params.empty()) {
            std::string query;
            for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            target += "?" + query;
        }
        std::lock_guard lock(mutex_);
        requests_.push_back(target);
    };

    server_->Get("/check.php", [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::lock_guard lock(mutex_);
        // The channel is the `ch` parameter; one that no set_check() call has named gets the 404
        // page.
        const auto it = checks_.find(req.get_param_value("ch"));
        if (it == checks_.end()) {
            res.status = 404;
            res.set_content("<html><body>Not found</body></html>", "text/html");
            return;
        }
        res.status = it->second.status;
        res.set_content(it->second.body, it->second.content_type);
    });

    server_->Get("/files/ovu_installer.bin.sig",
                 [this, record](const httplib::Request& req, httplib::Response& res) {
                     record(req);
                     std::lock_guard lock(mutex_);
                     // The signature is independent of the installer's settings: neither a
                     // redirect nor a delivery kind changes this reply.
                     if (!signature_) {
                         res.status = 404;
                         res.set_content("no signature", "text/plain");
                         return;
                     }
                     res.set_content(*signature_, "application/octet-stream");
                 });

    server_->Get("/files/ovu_installer.bin", [this, record](const httplib::Request& req,
                                                            httplib::Response& res) {
        record(req);
        std::lock_guard lock(mutex_);
        // A redirect wins over the installer's status, bytes and delivery, and adds nothing to the
        // sent count.
        if (redirect_) {
            res.set_redirect(*redirect_);
            return;
        }
        res.status = installer_status_;
        // The providers below run after this handler has returned and released the lock. Their own
        // copy of the bytes keeps a transfer consistent when set_installer() is called halfway
        // through.
        const std::string body = installer_;
        const Delivery delivery = delivery_;
        std::shared_ptr<const std::atomic<bool>> stopping = stopping_;
        // Runs from the providers only, when the handler's lock is gone; a call from the handler
        // itself would lock mutex_ twice. It counts bytes handed to the sink, not bytes the client
        // has read.
        auto count = [this](std::size_t n) {
            std::lock_guard inner(mutex_);
            installer_sent_ += n;
        };
        switch (delivery) {
            case Delivery::Sized:
                if (body.empty()) {  // a provider of no length would send no Content-Length
                    res.set_content("", "application/octet-stream");
                    break;
                }
                res.set_content_provider(
                    body.size(), "application/octet-stream",
                    [body, count](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                        sink.write(body.data() + offset, length);
                        count(length);
                        return true;
                    });
                break;
            case Delivery::Chunked:
                // Sends no Content-Length. The first call writes the whole body at offset 0; the
                // next one finds the offset at the end and finishes the stream. An empty body
                // finishes at once.
                res.set_chunked_content_provider(
                    "application/octet-stream",
                    [body, count](std::size_t offset, httplib::DataSink& sink) {
                        if (offset < body.size()) {
                            sink.write(body.data() + offset, body.size() - offset);
                            count(body.size() - offset);
                        } else {
                            sink.done();
                        }
                        return true;
                    });
                break;
            case Delivery::CutShort:
            case Delivery::Stalled:
                // Announces the full length but sends only half: of 1001 bytes, 500 go out and the
                // second call arrives with offset 500. The body needs at least two bytes, since a
                // non-zero offset is what marks the second call.
                res.set_content_provider(
                    body.size(), "application/octet-stream",
                    [body, count, delivery, stopping](std::size_t offset, std::size_t,
                                                      httplib::DataSink& sink) {
                        if (offset == 0) {
                            sink.write(body.data(), body.size() / 2);
                            count(body.size() / 2);
                            return true;
                        }
                        if (delivery == Delivery::Stalled) {
                            // Keeps the connection silent for at most 1500 × 20 ms, about 30
                            // seconds, and then ends like CutShort. The captured flag lets the
                            // destructor cut the wait short.
                            for (int i = 0; i < 1500 && !*stopping; ++i)
                                pause_for(std::chrono::milliseconds(20));
                        }
                        return false;  // closes the connection before the announced end
                    });
                break;
            case Delivery::Slow:
                res.set_content_provider(
                    body.size(), "application/octet-stream",
                    [body, count](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                        // At most 700 bytes go out per call, each after 30 ms. httplib calls again
                        // with the advanced offset, so 2000 bytes take three calls: 700, 700 and
                        // 600.
                        const std::size_t n = std::min<std::size_t>(length, 700);
                        pause_for(std::chrono::milliseconds(30));
                        sink.write(body.data() + offset, n);
                        count(n);
                        return true;
                    });
                break;
        }
    });

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("The fake update server cannot bind a port.");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to about a second for the listener to run before tests use the server; running out
    // of time is not reported.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) pause_for(std::chrono::milliseconds(2));
}

// Raising the flag before stop() releases stalled transfers, which would otherwise delay the join.
FakeUpdateServer::~FakeUpdateServer() {
    *stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeUpdateServer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string FakeUpdateServer::query_url() const {
    return "http://" + host() + "/check.php?sw=zelvo-ovu";
}

// Host, port and path without a scheme, unlike query_url().
std::string FakeUpdateServer::installer_loc() const { return host() + "/files/ovu_installer.bin"; }

void FakeUpdateServer::set_check(const std::string& channel, Answer answer) {
    std::lock_guard lock(mutex_);
    checks_[channel] = std::move(answer);
}

// Bytes, delivery and status change under one lock, so a request sees either the old set or the
// new one. A redirect set earlier stays in force.
void FakeUpdateServer::set_installer(std::string bytes, Delivery delivery, int status) {
    std::lock_guard lock(mutex_);
    installer_ = std::move(bytes);
    delivery_ = delivery;
    installer_status_ = status;
}

void FakeUpdateServer::set_signature(std::optional<std::string> signature) {
    std::lock_guard lock(mutex_);
    signature_ = std::move(signature);
}

void FakeUpdateServer::redirect_installer_to(std::string target) {
    std::lock_guard lock(mutex_);
    redirect_ = std::move(target);
}

std::vector<std::string> FakeUpdateServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// A running total over all downloads, repeated and broken-off ones included; compare two readings
// to measure one transfer.
std::size_t FakeUpdateServer::installer_bytes_sent() const {
    std::lock_guard lock(mutex_);
    return installer_sent_;
}

// Empty `loc` or `md5` leaves its line out altogether, so a test can offer an update without that
// key; `ver` is written even when empty.
std::string update_ini(const std::string& ver, const std::string& loc, const std::string& md5) {
    std::string text = "[update]\nver = " + ver + "\n";
    if (!loc.empty()) text += "loc = " + loc + "\n";
    if (!md5.empty()) text += "md5 = " + md5 + "\n";
    return text;
}

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so the destructor also works when key
// generation has failed.
struct TestSigner::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

TestSigner::TestSigner() : key_(std::make_unique<Key>()) {
    // Each signer makes a fresh key, so a signature verifies only against the public key written
    // by the same object.
    key_->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key_->pkey == nullptr) throw std::runtime_error("Ed25519 key generation failed.");
}

// Defined here because the unique_ptr can delete a Key only where that type is complete.
TestSigner::~TestSigner() = default;

std::string TestSigner::sign(const std::string& bytes) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::string sig(64, '\0');
    std::size_t len = sig.size();
    // Ed25519 does its own hashing, so no digest is named, and OpenSSL signs with it only in one
    // call over the whole message. The signature is 64 bytes, the size of the buffer.
    const bool ok =
        ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    // Freed before the check so that the throw does not leak the context; null is accepted.
    EVP_MD_CTX_free(ctx);
    if (!ok) throw std::runtime_error("Signing failed.");
    sig.resize(len);
    return sig;
}

void TestSigner::write_public_key(const std::filesystem::path& pem) const {
    std::FILE* f = std::fopen(pem.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("Cannot write " + pem.string());
    const int ok = PEM_write_PUBKEY(f, key_->pkey);
    // The file is closed before the result is tested, so a failed write does not leave it open.
    std::fclose(f);
    if (ok != 1) throw std::runtime_error("Cannot write " + pem.string());
}

class LogCapture::Handler : public vorpel_helpers::log::Handler {
  public:
    std::vector<vorpel_helpers::log::Record> records;

  protected:
    void emit(const std::string&, const vorpel_helpers::log::Record& record) override {
        records.push_back(record);
    }
};

// Attaches to the root logger and lowers its level to DEBUG, so that the level set before does not
// hold back the records tests look for. The old level is saved first for the destructor.
LogCapture::LogCapture() : handler_(std::make_shared<Handler>()) {
    auto& root = vorpel_helpers::log::get_logger();
    old_level_ = root.level();
    root.set_level(vorpel_helpers::log::DEBUG);
    root.add_handler(handler_);
}

// Captures that overlap must end in reverse order: the inner one saved DEBUG as its old level and
// would put that back after the outer one had restored the original.
LogCapture::~LogCapture() {
    auto& root = vorpel_helpers::log::get_logger();
    root.remove_handler(handler_);
    root.set_level(old_level_);
}

std::vector<vorpel_helpers::log::Record> LogCapture::records() const {
    // Records are written under the handler's lock by the logging thread; the tests log from
    // the thread that reads them.
    return handler_->records;
}

std::vector<std::string> LogCapture::messages(int level) const {
    std::vector<std::string> out;
    for (const auto& r : handler_->records) {
        // Matches the exact level; more severe records are not included.
        if (r.level == level) out.push_back(r.message);
    }
    return out;
}

// Polls every 10 ms. True means only that the path exists, not that its writer has finished.
bool wait_for_file(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(file)) return true;
        pause_for(std::chrono::milliseconds(10));
    }
    // A last look catches a file that appeared during the final sleep, and gives a zero limit one
    // check.
    return std::filesystem::exists(file);
}

}  // namespace ovu_test
