// The fake service as a program, for trying the client by hand: it listens on 127.0.0.1 at the
// gv4 ports unless told others and prints every request it gets. A test tool only.
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <iostream>
#include <random>
#include <thread>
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
    "Ctrl-C,\nstreams a generated vehicle every 1 to 3 s on the output port and answers "
    "picture requests with photos.\n";

// Accepts 1 to 65535; 0, 65536 or text that is no number throws, which main turns into the usage
// text and exit code 2.
int port_of(const std::string& text) {
    const auto number = helpers::text_forms::parse_int(text);
    if (!number || *number < 1 || *number > 65535) throw std::invalid_argument("bad port " + text);
    return static_cast<int>(*number);
}

// Keeps the console readable: a request of 400 bytes is printed whole, one of 1000 bytes as its
// first 400 followed by "... (1000 bytes)".
std::string shown(const std::string& raw) {
    constexpr std::size_t LIMIT = 400;
    return raw.size() <= LIMIT
               ? raw
               : raw.substr(0, LIMIT) + "... (" + std::to_string(raw.size()) + " bytes)";
}

// One generated vehicle every 1 to 3 s on the output port, so the Monitoring page shows
// something: lanes 1 to 4, axle codes the renderer draws, plausible loads, distances, speeds.
std::optional<std::string> demo_vehicle(std::size_t n, const std::string& site) {
    // The fixed seed makes each run draw the same sequence. The generator keeps its state between
    // calls without a lock, so calls must not overlap.
    static std::mt19937 random(12345);
    struct Kind {
        const char* code;
        std::vector<double> loads;      // kN
        std::vector<double> distances;  // m
    };
    // Distances lie between neighbouring axles, so each kind has one fewer than it has loads: H2S3
    // has five loads and four distances.
    static const std::vector<Kind> kinds = {
        {"C2", {7.5, 6.8}, {2.7}},
        {"L2T2", {38.0, 62.0, 45.0, 44.0}, {3.6, 4.9, 5.2}},
        {"H2S3", {58.0, 98.0, 70.0, 70.0, 71.0}, {3.7, 6.3, 1.31, 1.31}},
    };
    // The first vehicle goes out at once; later ones wait 1000 to 2999 ms. The pause is made here,
    // as main passes an interval of 0 ms along with this generator.
    if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1000 + random() % 2000));
    const Kind& kind = kinds[random() % kinds.size()];
    std::uniform_real_distribution<double> spread(0.85, 1.15);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the fraction belongs to the second
    // printed before it.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            now.time_since_epoch()).count() % 1000000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char ts[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The padding keeps leading
    // zeros: 1234 microseconds print as 001234.
    std::snprintf(ts, sizeof ts, "%04d-%02d-%02d-%02d-%02d-%02d-%06lld", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long long>(micros));
    std::string acws, ads;
    double gvw = 0;
    for (const double load : kind.loads) {
        // Rounds to one decimal: 7.5 with a factor of 1.13 is 8.475, which becomes 8.5. The total
        // adds the rounded values, so it agrees with the axle loads sent.
        const double value = std::round(load * spread(random) * 10) / 10;
        gvw += value;
        acws += "<w>" + helpers::text_forms::float_repr(value) + "</w>";
    }
    for (const double d : kind.distances) ads += "<d>" + helpers::text_forms::float_repr(d) + "</d>";
    // The remainder adds 0 to 9.99, so speeds run from 15.0 to 25.0 after rounding.
    const double speed = std::round((15.0 + random() % 1000 / 100.0) * 10) / 10;
    const std::string plate = "ZL" + std::to_string(100 + random() % 900) + "AB";
    const std::string wim = "<v>" + helpers::text_forms::float_repr(speed) + "</v><gvw>" +
                            helpers::text_forms::float_repr(std::round(gvw * 10) / 10) +
                            "</gvw><axconfig>" + kind.code + "</axconfig><naxles>" +
                            std::to_string(kind.loads.size()) + "</naxles><acws>" + acws +
                            "</acws><ads>" + ads + "</ads><T>21.5</T>";
    // The second argument is the lane, drawn from 1 to 4.
    std::string doc = ovu_test::FakeService::vehicle_document(
        ts, std::to_string(1 + random() % 4), site, wim);
    // The plate goes in just before the closing tag. The document must contain that tag, since
    // insert throws out_of_range when find returns npos.
    doc.insert(doc.find("</vehicle>"), "<anpr><lp>" + plate + "</lp></anpr>");
    return "<?xml version=\"1.0\" ?>" + doc;
}

}  // namespace

// Reads the options, blocks the ending signals, starts the fake and sleeps until a signal comes.
// Returns 0 after a normal stop or help, 2 for bad options and 1 when running the service throws.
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
            // Help is handled above because it takes no value; each other flag consumes the
            // argument after it.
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
    // Must come before the fake is built: new threads inherit this mask. With the signals
    // unblocked in some thread, Ctrl-C could take its default action there and kill the process
    // instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        ovu_test::FakeService fake(options);
        fake.set_output_generator(
            [site = options.site](std::size_t n) { return demo_vehicle(n, site); },
            std::chrono::milliseconds(0));
        std::cout << "Fake ZeLVO-I (form " << options.form << ", site " << options.site
                  << ") on 127.0.0.1: communication " << fake.port() << ", pictures "
                  << fake.port(ovu_test::FakeService::Port::pictures) << ", output "
                  << fake.port(ovu_test::FakeService::Port::output) << ". Ctrl-C ends it."
                  << std::endl;
        int received = 0;
        // A signal that arrived since the mask was set is still pending, so it ends this wait at
        // once.
        sigwait(&signals, &received);
        std::cout << "Stopping." << std::endl;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
