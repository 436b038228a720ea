#pragma once
// The alive poll's loop, without windows: every cycle asks the service whether it answers and
// hands what the window must show and apply (the configuration form and the site facts among
// it) to the caller's `on_cycle`, which moves it to the GUI thread. The poll itself writes no
// setting: commands read them on the GUI thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "helpers/communication.h"
#include "helpers/tcp_client.h"

namespace helpers::i_alive {

// What a reply tells of the service's site, for config.
struct SiteFacts {
    std::string site_name;
    std::string device_id;
    std::string ip;  // the address that answered
};

// What one cycle that reached the service tells the window.
struct Cycle {
    bool parsed = false;  // a reply was read: form and title are known
    int form = 4;         // the configuration form the service speaks
    std::string title;    // the window title for this form
    // Absent for form 4, whose reply does not change what config holds.
    std::optional<SiteFacts> site;
    bool alive = false;
};

struct PollParams {
    std::string ip;  // the address this poll serves
    // The current address and communication port (read anew every cycle).
    std::function<communication::Endpoint()> endpoint;
    // False once the poll must end (closing, or its address replaced); it leaves its record.
    std::function<bool()> keep_going;
    // True (and clears it) when a reset asked for a cycle at once.
    std::function<bool()> take_resetting;
    // Waits between cycles; returns early (true) when the program closes.
    std::function<bool(std::chrono::milliseconds)> wait;
    // Gets each cycle's outcome, in cycle order.
    std::function<void(const Cycle&)> on_cycle;
    // Called once when the poll ends.
    std::function<void()> on_end;
    // Shared with the program's close, so it aborts a wait on the socket.
    std::shared_ptr<tcp_client::Canceller> canceller;
    std::string message;  // the encoded request
    std::string app_title;
    std::chrono::milliseconds period{5000};
    std::chrono::milliseconds timeout{5000};
};

// The body of the poll thread: cycles until keep_going() says no.
void i_alive(const PollParams& params);

// Puts a cycle's site facts into config; the window calls it on the GUI thread.
void record_site(const Cycle& cycle);

// The window title for a reply: the program's title alone for form 4, else with the site.
std::string title_for(const std::string& app_title, int form, const std::string& site,
                      const std::string& ip);

}  // namespace helpers::i_alive
