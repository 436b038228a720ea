#pragma once
// A small HTTP server on 127.0.0.1 (ephemeral port) that answers GET and HEAD of fixed paths
// with a fixed status, body and optional redirect, or never answers at all.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace ovu_test {

class SimpleHttpServer {
  public:
    struct Answer {
        Answer(int status = 200, std::string body = {},
               std::string content_type = "application/json", std::string location = {})
            : status(status),
              body(std::move(body)),
              content_type(std::move(content_type)),
              location(std::move(location)) {}
        // Takes the request and never answers (until the server stops).
        static Answer stalled() {
            Answer a;
            a.stall = true;
            return a;
        }
        int status;
        std::string body;
        std::string content_type;
        std::string location;  // sent as Location when not empty
        bool stall = false;
    };

    SimpleHttpServer();
    ~SimpleHttpServer();
    SimpleHttpServer(const SimpleHttpServer&) = delete;
    SimpleHttpServer& operator=(const SimpleHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>".
    std::string base_url() const;
    // The answer to `path` (without query); other paths get 404.
    void set(const std::string& path, Answer answer);
    // "<method> <path>?<query>" of every request, in order of arrival.
    std::vector<std::string> requests() const;

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace ovu_test
