#pragma once
// The run-time state that the main window shares with its worker threads. It lives in its own
// object, held by shared pointer, so a worker that outlasts the window still reads valid flags.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/tcp_client.h"

namespace ovu {

// A port set: output, pictures and communication port, as text, in that order.
using PortSet = std::vector<std::pair<std::string, std::string>>;

// Quantity -> unit symbol, in order.
using UnitTable = std::vector<std::pair<std::string, std::string>>;

// The main window's record of the connected service.
struct StatusDict {
    std::string ip;
    std::string output = "8170";
    std::string pictures = "8171";
    std::string communication = "8173";
    std::string pic_type = "overview";
    // Photos asked for before and after the best one, as the user typed it.
    std::string story = "5";

    // Text of an entry by its key (IP, PORT_OUT, PORT_PIC, PORT_COMM, PIC_TYPE, STORY); empty
    // for an unknown key.
    std::string text(std::string_view key) const;
    // Sets a text entry by key. False for an unknown key.
    bool set_text(std::string_view key, const std::string& value);
    // Copies every entry of the port set.
    void apply_ports(const PortSet& ports);
    // The six entries in order, as text.
    std::vector<std::pair<std::string, std::string>> items() const;
};

// Time limits and the reply cap of the service link. Set before workers start (tests shorten
// them); read-only afterwards.
struct LinkTimes {
    std::chrono::milliseconds alive_period{5000};
    std::chrono::milliseconds timeout{5000};        // alive, upload, reset, reboot, log, statistics
    std::chrono::milliseconds short_timeout{3000};  // download, hysteresis shutdown
    std::chrono::milliseconds reset_period{5000};
    std::size_t max_reply_bytes = 64u * 1024u * 1024u;
};

class SharedState {
  public:
    LinkTimes link_times;
    std::atomic<bool> alive{false};
    std::atomic<bool> resetting{false};
    std::atomic<bool> stop_threads{false};
    // Identity of the thread that receives the vehicle stream; 0 for none.
    std::atomic<std::uint64_t> monitoring_identifier{0};

    // A copy of the service record, taken under the lock.
    StatusDict status_dict() const;
    // Changes the record under the lock: `change` gets the record to edit.
    template <class Change>
    void update_status(Change&& change) {
        std::lock_guard lock(mutex_);
        change(status_);
    }

    // The lanes filter of the vehicle list: no value, or the lanes whose vehicles are listed.
    // It is replaced whole and read as a copy, so the stream thread never sees half a change.
    std::optional<std::vector<std::string>> lanes_filter() const;
    void set_lanes_filter(std::optional<std::vector<std::string>> lanes);
    // The units the vehicle values are shown in, quantity -> unit symbol; read by the vehicle
    // stream thread for every value, so always through a copy taken under the lock.
    UnitTable curr_units() const;
    // The unit of one quantity; "" when the table has none.
    std::string unit_of(std::string_view quantity) const;
    // Sets the unit of one quantity, appending a quantity the table lacks.
    void set_unit(const std::string& quantity, const std::string& unit);
    void replace_units(UnitTable units);
    // ------------------------------------------------------------ workers of the service link
    // Records a poll of `ip`; false when one already runs for that address.
    bool claim_poll(const std::string& ip);
    // Whether the poll of `ip` goes on: not when the program closes or the address changed; a
    // poll that ends leaves its record in the same step.
    bool poll_continues(const std::string& ip);
    // A canceller for a socket of a worker; the close aborts every one still alive.
    std::shared_ptr<helpers::tcp_client::Canceller> new_canceller();
    // Waits up to `period`; true at once when the program closes.
    bool wait_for_stop(std::chrono::milliseconds period);
    // The close: sets stop_threads, wakes every wait and aborts the sockets in flight.
    void request_stop();

    // One module-log job and one statistics job at a time.
    std::atomic<bool> log_job{false};
    std::atomic<bool> zlvstat_job{false};

    // ------------------------------------------------------------ live monitoring
    // The site name of the last vehicle document shown; none before the first.
    std::optional<std::string> vehicle_site() const;
    void set_vehicle_site(std::string site);
    // Distance offsets of the photos of a vehicle, by vehicle id (time stamp and lane).
    std::optional<std::map<int, double>> offsets_of(const std::string& vehicle_id) const;
    void set_offsets(const std::string& vehicle_id, std::map<int, double> offsets);
    // Counts the selections of a vehicle row: a vehicle's photos are prepared only while its
    // selection is the newest.
    std::atomic<std::uint64_t> photo_selection{0};
    // Time limits of a picture try; tests shorten them.
    std::chrono::milliseconds picture_timeout{5000};
    std::chrono::milliseconds picture_pause{500};

  private:
    mutable std::mutex mutex_;
    StatusDict status_;
    std::optional<std::vector<std::string>> lanes_filter_;
    mutable std::mutex units_mutex_;
    UnitTable units_;
    std::set<std::string> polled_;
    std::vector<std::weak_ptr<helpers::tcp_client::Canceller>> cancellers_;
    std::condition_variable stop_wake_;
    std::optional<std::string> vehicle_site_;
    std::map<std::string, std::map<int, double>> global_offsets_;
};

}  // namespace ovu
