// The fake service as a program, for trying the client by hand: it listens on 127.0.0.1 at the
// gv4 ports unless told others and prints every request it gets. A test tool only.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_service.h"
#include "helpers/text_forms.h"

namespace {

constexpr char USAGE[] =
    "usage: fake_service [--comm PORT] [--pictures PORT] [--output PORT] [--form 4|5] "
    "[--site NAME]\n"
    "Serves the command protocol on 127.0.0.1 (default ports: gv4, 8173 8171 8170) until "
    "Ctrl-C.\n";

int port_of(const std::string& text) {
    const auto number = helpers::text_forms::parse_int(text);
    if (!number || *number < 1 || *number > 65535) throw std::invalid_argument("bad port " + text);
    return static_cast<int>(*number);
}

std::string shown(const std::string& raw) {
    constexpr std::size_t LIMIT = 400;
    return raw.size() <= LIMIT
               ? raw
               : raw.substr(0, LIMIT) + "... (" + std::to_string(raw.size()) + " bytes)";
}

}  // namespace

int main(int argc, char** argv) {
    ovu_test::FakeService::Options options;
    options.communication_port = 8173;
    options.pictures_port = 8171;
    options.output_port = 8170;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& flag = args[i];
            if (flag == "-h" || flag == "--help") {
                std::cout << USAGE;
                return 0;
            }
            if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
            const std::string& value = args[++i];
            if (flag == "--comm")
                options.communication_port = port_of(value);
            else if (flag == "--pictures")
                options.pictures_port = port_of(value);
            else if (flag == "--output")
                options.output_port = port_of(value);
            else if (flag == "--form")
                options.form = value == "4" ? 4 : 5;
            else if (flag == "--site")
                options.site = value;
            else
                throw std::invalid_argument("unknown option " + flag);
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << USAGE;
        return 2;
    }
    options.on_connection = [](const ovu_test::FakeService::Connection& c) {
        std::cout << "request " << (c.type.empty() ? "(unreadable)" : c.type) << ": "
                  << shown(c.raw) << std::endl;
    };

    // Ctrl-C and termination end the wait below; the fake's destructor joins its threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        ovu_test::FakeService fake(options);
        std::cout << "Fake ZeLVO-I (form " << options.form << ", site " << options.site
                  << ") on 127.0.0.1: communication " << fake.port() << ", pictures "
                  << fake.port(ovu_test::FakeService::Port::pictures) << ", output "
                  << fake.port(ovu_test::FakeService::Port::output) << ". Ctrl-C ends it."
                  << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        std::cout << "Stopping." << std::endl;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
