/*
 * Gives the window and its worker threads locked access to shared state: one mutex guards the unit
 * table, another the service record, lanes filter, poll records, cancellers, site and photo
 * offsets. Getters hand out copies, so a caller works on without holding a lock. A poll of an
 * address starts with claim_poll and asks poll_continues whether to go on. request_stop ends the
 * waits and aborts the sockets, relying on stop_threads being set under the same mutex that
 * wait_for_stop and new_canceller hold when they test it.
 */
#include "ovu/shared_state.h"

#include "helpers/consts.h"

namespace ovu {

namespace consts = helpers::consts;

std::string StatusDict::text(std::string_view key) const {
    if (key == consts::IP) return ip;
    if (key == consts::PORT_OUT) return output;
    if (key == consts::PORT_PIC) return pictures;
    if (key == consts::PORT_COMM) return communication;
    if (key == consts::PIC_TYPE) return pic_type;
    if (key == consts::STORY) return story;
    return {};
}

bool StatusDict::set_text(std::string_view key, const std::string& value) {
    std::string* field = key == consts::IP          ? &ip
                         : key == consts::PORT_OUT  ? &output
                         : key == consts::PORT_PIC  ? &pictures
                         : key == consts::PORT_COMM ? &communication
                         : key == consts::PIC_TYPE  ? &pic_type
                         : key == consts::STORY     ? &story
                                                    : nullptr;
    if (field == nullptr) return false;
    *field = value;
    return true;
}

void StatusDict::apply_ports(const PortSet& ports) {
    // The result of set_text is dropped, so a key it does not know is passed over; entries the set
    // does not name keep their values.
    for (const auto& [key, value] : ports) set_text(key, value);
}

std::vector<std::pair<std::string, std::string>> StatusDict::items() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* key : {consts::IP, consts::PORT_OUT, consts::PORT_PIC, consts::PORT_COMM,
                            consts::PIC_TYPE, consts::STORY})
        out.emplace_back(key, text(key));
    return out;
}

UnitTable SharedState::curr_units() const {
    std::lock_guard lock(units_mutex_);
    return units_;
}

std::string SharedState::unit_of(std::string_view quantity) const {
    std::lock_guard lock(units_mutex_);
    for (const auto& [name, unit] : units_)
        if (name == quantity) return unit;
    return {};
}

void SharedState::set_unit(const std::string& quantity, const std::string& unit) {
    std::lock_guard lock(units_mutex_);
    // A known quantity is changed in place and so keeps its position; only a new one goes to the
    // end.
    for (auto& [name, value] : units_) {
        if (name == quantity) {
            value = unit;
            return;
        }
    }
    units_.emplace_back(quantity, unit);
}

void SharedState::replace_units(UnitTable units) {
    std::lock_guard lock(units_mutex_);
    units_ = std::move(units);
}

StatusDict SharedState::status_dict() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<std::vector<std::string>> SharedState::lanes_filter() const {
    std::lock_guard lock(mutex_);
    return lanes_filter_;
}

void SharedState::set_lanes_filter(std::optional<std::vector<std::string>> lanes) {
    std::lock_guard lock(mutex_);
    lanes_filter_ = std::move(lanes);
}

bool SharedState::claim_poll(const std::string& ip) {
    std::lock_guard lock(mutex_);
    // The insert itself is the test: second is false when the address is already recorded, so two
    // threads cannot both claim it.
    return polled_.insert(ip).second;
}

bool SharedState::poll_continues(const std::string& ip) {
    std::lock_guard lock(mutex_);
    // Test and erase share one lock with claim_poll. If the address goes from A to B and back to
    // A, a poll of A that looked in between has erased its record and A can be claimed again; one
    // that did not look just carries on, and the new claim is refused.
    if (!stop_threads && status_.ip == ip) return true;
    polled_.erase(ip);
    return false;
}

std::shared_ptr<helpers::tcp_client::Canceller> SharedState::new_canceller() {
    auto canceller = std::make_shared<helpers::tcp_client::Canceller>();
    std::lock_guard lock(mutex_);
    std::erase_if(cancellers_, [](const auto& weak) { return weak.expired(); });
    // A canceller made after request_stop has emptied the list would be missed by it, so it is
    // aborted here at once.
    if (stop_threads) canceller->abort();
    cancellers_.push_back(canceller);
    return canceller;
}

bool SharedState::wait_for_stop(std::chrono::milliseconds period) {
    std::unique_lock lock(mutex_);
    // The flag is tested before sleeping and after each wake-up, so a spurious wake-up does not
    // end the wait; a full period without a stop gives false.
    return stop_wake_.wait_for(lock, period, [this] { return stop_threads.load(); });
}

void SharedState::request_stop() {
    std::vector<std::shared_ptr<helpers::tcp_client::Canceller>> alive;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex although it is atomic: otherwise a waiter between its test and its
        // sleep would miss the notification.
        stop_threads = true;
        // Locking the weak pointers keeps these cancellers alive until their abort, which runs
        // after the mutex is released.
        for (const auto& weak : cancellers_)
            if (auto canceller = weak.lock()) alive.push_back(std::move(canceller));
        cancellers_.clear();
    }
    stop_wake_.notify_all();
    for (const auto& canceller : alive) canceller->abort();
}

std::optional<std::string> SharedState::vehicle_site() const {
    std::lock_guard lock(mutex_);
    return vehicle_site_;
}

void SharedState::set_vehicle_site(std::string site) {
    std::lock_guard lock(mutex_);
    vehicle_site_ = std::move(site);
}

std::optional<std::map<int, double>> SharedState::offsets_of(const std::string& vehicle_id) const {
    std::lock_guard lock(mutex_);
    const auto it = global_offsets_.find(vehicle_id);
    // No entry for the vehicle gives no value, which differs from a stored but empty map.
    if (it == global_offsets_.end()) return std::nullopt;
    return it->second;
}

void SharedState::set_offsets(const std::string& vehicle_id, std::map<int, double> offsets) {
    std::lock_guard lock(mutex_);
    global_offsets_[vehicle_id] = std::move(offsets);
}

}  // namespace ovu
