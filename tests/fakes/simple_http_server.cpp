/*
 * Serves preset answers over HTTP on a loopback port and notes each request its handler gets. The
 * constructor registers one handler for all paths, binds a port and starts the listening thread.
 * The handler records the request and copies its answer under the mutex that set() and requests()
 * also take, then replies without it, so answers can be changed while the server runs.
 */
#include "fakes/simple_http_server.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace ovu_test {

SimpleHttpServer::SimpleHttpServer() : server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Answer answer;
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            std::string query;
            // The query is rebuilt from httplib's decoded parameters, so its escaping can differ
            // from what the client sent.
            for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            requests_.push_back(req.method + " " + req.path + (query.empty() ? "" : "?" + query));
            if (auto it = answers_.find(req.path); it != answers_.end()) {
                answer = it->second;
                known = true;
            }
        }
        if (!known) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (answer.stall) {
            // Holds the request for at most 3000 × 10 ms, about 30 seconds, or until the
            // destructor raises the flag; the mutex is free meanwhile, so other requests proceed.
            const auto stopping = stopping_;
            for (int i = 0; i < 3000 && !*stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        res.status = answer.status;
        if (!answer.location.empty()) res.set_header("Location", answer.location);
        res.set_content(answer.body, answer.content_type);
    };
    server_->Get(".*", handle);
    // httplib answers HEAD through the GET handlers, without the body.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("The fake HTTP server could not bind a port.");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The flag goes up before stop(), so that stalled handlers return and the join does not wait out
// their 30 seconds.
SimpleHttpServer::~SimpleHttpServer() {
    *stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string SimpleHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void SimpleHttpServer::set(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

std::vector<std::string> SimpleHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace ovu_test
