// Live monitoring: the monitor toggle and the vehicle stream thread. The thread only reads,
// cuts and parses; the rows are made on the GUI thread, which drains the thread's documents in
// short slices so the window stays responsive however fast the stream runs.
#include "ovu/zelvo_ov_monitoring.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "helpers/communication.h"
#include "helpers/communication_pictures.h"
#include "helpers/communication_stream.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "helpers/thread_registry.h"
#include "helpers/validators.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/gui_post.h"
#include "shared_ui/strings.h"
#include "vehicle_photos/vehicle_image.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
namespace comm = helpers::communication;
namespace log = vorpel_helpers::log;
using helpers::tcp_client::ErrorKind;
using helpers::tcp_client::NetError;

namespace {

constexpr char START_LABEL[] = "Start Monitoring";
constexpr char STOP_LABEL[] = "Stop Monitoring";
constexpr std::size_t QUEUE_CAPACITY = 256;
constexpr auto SLICE = std::chrono::milliseconds(50);
constexpr int PAUSE_BETWEEN_SLICES = 5;  // ms
constexpr std::size_t LOGGED_BYTES = 200;

// One document of the stream on its way to the GUI thread.
struct QueuedDocument {
    std::uint64_t thread_id = 0;
    std::optional<std::string> site;
    std::vector<comm::VehicleRecord> vehicles;
};

// A bounded queue: a stream faster than the window makes rows waits in the thread, not in
// memory.
class DocumentQueue {
  public:
    // Waits while full; false when `give_up` turns true meanwhile. `was_empty` (no drain was
    // scheduled) tells the caller to wake the GUI thread.
    bool push(QueuedDocument doc, bool& was_empty, const std::function<bool()>& give_up) {
        std::unique_lock lock(mutex_);
        while (items_.size() >= QUEUE_CAPACITY) {
            if (give_up()) return false;
            room_.wait_for(lock, std::chrono::milliseconds(50));
        }
        items_.push_back(std::move(doc));
        // One drain at a time is scheduled on the GUI thread; it reschedules itself while
        // documents wait.
        was_empty = !scheduled_;
        scheduled_ = true;
        return true;
    }
    // After a slice: true when documents wait (the drain stays scheduled), false when the
    // queue is empty (the next push schedules a new drain). Decided under the lock, so no push
    // goes unnoticed.
    bool keep_scheduled() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) scheduled_ = false;
        return scheduled_;
    }
    // GUI thread only: when the last slice ended.
    std::chrono::steady_clock::time_point last_slice{};
    std::optional<QueuedDocument> pop() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        QueuedDocument doc = std::move(items_.front());
        items_.pop_front();
        room_.notify_one();
        return doc;
    }

  private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<QueuedDocument> items_;
    bool scheduled_ = false;
};

std::string id_text(std::uint64_t id) { return id == 0 ? "None" : std::to_string(id); }

// ------------------------------------------------------------------ widgets

void enable_options_menu(wxWindow& frame, bool on) {
    auto* top = dynamic_cast<wxFrame*>(&frame);
    wxMenuBar* bar = top != nullptr ? top->GetMenuBar() : nullptr;
    if (bar == nullptr) return;
    const int index = bar->FindMenu(consts::MENU_OPTIONS);
    if (index != wxNOT_FOUND) bar->EnableTop(index, on);
}

void set_toggle(wxWindow& frame, bool pressed) {
    if (auto* toggle = shared_ui::find_typed<wxToggleButton>(&frame, consts::BTN_MONITOR)) {
        toggle->SetValue(pressed);
        toggle->SetLabel(pressed ? STOP_LABEL : START_LABEL);
    }
}

void clear_schematic(wxWindow& frame) {
    if (auto* pane = shared_ui::find_window_by_name(&frame, consts::PANE_MONITOR_SCHEMATIC)) {
        pane->DestroyChildren();
        pane->Refresh();
    }
}

// The widget changes of an orderly stop; only the thread that is still current owns the toggle
// and the menu.
void orderly_widgets(ZelvoOv& ovu, std::uint64_t id) {
    if (ovu.shared->monitoring_identifier != id) return;
    enable_options_menu(ovu, true);
    set_toggle(ovu, false);
}

// ------------------------------------------------------------------ GUI side of the stream

void drain(ZelvoOv& ovu, const std::shared_ptr<DocumentQueue>& queue, const std::string& host);

// The next slice after a pause, on a timer of the list (so never after the list is gone).
void drain_later(VehicleList& list, std::shared_ptr<DocumentQueue> queue, std::string host) {
    list.run_later(PAUSE_BETWEEN_SLICES,
                   [list = &list, queue = std::move(queue), host = std::move(host)] {
                       if (auto* ovu = dynamic_cast<ZelvoOv*>(wxGetTopLevelParent(list)))
                           drain(*ovu, queue, host);
                   });
}

void post_drain(std::shared_ptr<DocumentQueue> queue, std::string host) {
    shared_ui::gui_post::post_to_frame(
        [queue = std::move(queue), host = std::move(host)](wxWindow& frame) {
            if (auto* ovu = dynamic_cast<ZelvoOv*>(&frame)) drain(*ovu, queue, host);
        });
}

comm::VehicleRecord not_shown_entry(const ZelvoOv& ovu, const comm::VehicleRecord& vehicle,
                                    const std::vector<std::string>& missing) {
    comm::VehicleRecord entry;
    for (const auto& tag : missing) {
        const comm::RecordValue* value = comm::find_value(vehicle, tag);
        comm::set_value(entry, tag, value ? *value : comm::RecordValue(std::string()));
    }
    for (const char* tag : {"wim-ads", "wim-acws"}) {
        const comm::RecordValue* value = comm::find_value(vehicle, tag);
        comm::set_value(entry, tag, value ? *value : comm::RecordValue(comm::ValueList()));
    }
    (void)ovu;
    return entry;
}

void drain(ZelvoOv& ovu, const std::shared_ptr<DocumentQueue>& queue, const std::string& host) {
    auto* list = shared_ui::find_typed<VehicleList>(&ovu, consts::LIST_CTRL);
    log::Logger& logger = monitor_logger(host);
    if (list == nullptr) return;
    const auto started = std::chrono::steady_clock::now();
    // Slices stay apart, so input, painting and timers run between them however fast the
    // stream is.
    if (started - queue->last_slice < std::chrono::milliseconds(PAUSE_BETWEEN_SLICES)) {
        drain_later(*list, queue, host);
        return;
    }

    std::vector<comm::ColumnPlan> columns;
    const UnitTable units = ovu.shared->curr_units();
    for (const auto& title : list->column_titles())
        columns.push_back(comm::column_plan(title, ovu.tag_names, ovu.multi_tags, units));
    const std::vector<std::string> column_tags = ovu.get_lctrl_column_names();
    std::vector<std::string> missing;
    for (const auto& tag : ovu.essential)
        if (std::find(column_tags.begin(), column_tags.end(), tag) == column_tags.end())
            missing.push_back(tag);
    const comm::CellLog cell_log = [&logger](int level, const std::string& text) {
        logger.log(level, text);
    };

    const long old_selected = list->selected_row();
    long selected = old_selected;
    long inserted = 0;
    std::vector<std::string> cells;
    while (std::chrono::steady_clock::now() - started < SLICE) {
        std::optional<QueuedDocument> doc = queue->pop();
        if (!doc) break;
        if (doc->thread_id != ovu.shared->monitoring_identifier) continue;  // superseded
        if (doc->site) ovu.shared->set_vehicle_site(*doc->site);
        for (const auto& vehicle : doc->vehicles) {
            const std::string id = comm::vehicle_id(vehicle);
            cells.clear();
            for (const auto& column : columns)
                cells.push_back(comm::cell_text(vehicle, column, cell_log));
            list->insert_top(id, cells);
            ++inserted;
            if (selected >= 0) ++selected;
            ovu.not_shown_dict.set(id, not_shown_entry(ovu, vehicle, missing));
        }
        // The newest row is followed: a first row, or the selection on the row just below.
        if (list->rows() == 1 || selected == 1) selected = 0;
    }
    const bool moved =
        selected >= 0 && selected != (old_selected < 0 ? -1 : old_selected + inserted);
    if (inserted > 0 || moved)
        list->publish(inserted, moved ? std::optional<long>(selected) : std::nullopt);
    queue->last_slice = std::chrono::steady_clock::now();
    if (queue->keep_scheduled()) drain_later(*list, queue, host);
}

// ------------------------------------------------------------------ the thread

// How a thread whose read was woken ends: after the close without touching a window, otherwise
// as superseded.
void end_woken(SharedState& shared, log::Logger& logger, std::uint64_t id) {
    if (shared.stop_threads)
        logger.debug("Vehicle request failed due to application exiting ...");
    else
        logger.info("Thread " + std::to_string(id) + " has been replaced with " +
                    id_text(shared.monitoring_identifier) + ".");
    logger.info("Monitoring stopped for " + std::to_string(id) + ".");
}

void orderly_stop(log::Logger& logger, helpers::tcp_client::TcpClient& client, std::uint64_t id) {
    logger.info("Monitoring stopped for " + std::to_string(id) + ".");
    client.close();
    shared_ui::gui_post::post_to_frame([id](wxWindow& frame) {
        if (auto* ovu = dynamic_cast<ZelvoOv*>(&frame)) orderly_widgets(*ovu, id);
    });
}

// Reloads the tag flags on the GUI thread; without a [Tags] section or a readable ovu.conf the
// flags stay as they are.
void post_refresh_tags(const std::string& host) {
    shared_ui::gui_post::post_to_frame([host](wxWindow& frame) {
        auto* ovu = dynamic_cast<ZelvoOv*>(&frame);
        if (ovu == nullptr) return;
        try {
            if (!helpers::conf::read_conf().has_section("Tags")) {
                monitor_logger(host).warning(
                    "ovu.conf has no [Tags] section; the shown tags stay as they are.");
                return;
            }
            ovu->refresh_all_tags();
        } catch (const std::exception& e) {
            monitor_logger(host).warning(std::string("Could not read the tags of ovu.conf; the "
                                                     "shown tags stay as they are: ") +
                                         e.what());
        }
    });
}

// What one stream item becomes. False when the thread has ended (superseded or woken).
bool handle_item(const comm::StreamItem& item, const comm::StreamFramer& framer,
                 SharedState& shared, log::Logger& logger, std::uint64_t id,
                 const std::shared_ptr<DocumentQueue>& queue, const std::string& host,
                 const helpers::tcp_client::Canceller& canceller) {
    using Kind = comm::StreamItem::Kind;
    if (item.kind == Kind::oversize) {
        logger.error("A vehicle document grew past " + std::to_string(comm::MAX_STREAM_DOCUMENT) +
                     " bytes without its end and was dropped.");
        return true;
    }
    comm::StreamDocument doc;
    try {
        if (item.kind == Kind::broken)
            throw vorpel_helpers::xml::ParseError("an end marker came before any start marker");
        doc = comm::read_stream_document(item.text);
    } catch (const std::exception& e) {
        logger.error(std::string("An error has occurred while parsing vehicle: ") + e.what());
        logger.debug(comm::printable_joined(item.text, framer.buffer(), LOGGED_BYTES));
        return true;
    }
    std::string lane = "0";
    if (doc.lane) {
        lane = *doc.lane;
    } else {
        logger.warning("Could not extract lane number from\n" +
                       comm::printable_bytes(item.text, LOGGED_BYTES) +
                       "\nThe document has no site/vehicles/vehicle/wim/lane.");
    }
    if (!helpers::frame_rules::lane_listed(shared.lanes_filter(), lane)) {
        logger.debug("Vehicle skipped because of filter.");
        return true;
    }
    if (!doc.site)
        logger.warning("The vehicle document has no site/name; the previous site name stays.");
    std::erase_if(doc.vehicles, [&logger](const comm::VehicleRecord& vehicle) {
        if (comm::find_value(vehicle, "wim-ts") && comm::find_value(vehicle, "wim-lane"))
            return false;
        logger.warning("A vehicle without wim-ts or wim-lane was skipped.");
        return true;
    });
    if (!doc.vehicles.empty() && shared.monitoring_identifier != id) {
        end_woken(shared, logger, id);
        return false;
    }
    bool was_empty = false;
    const bool queued = queue->push({id, std::move(doc.site), std::move(doc.vehicles)}, was_empty,
                                    [&] { return canceller.aborted(); });
    if (!queued) {
        end_woken(shared, logger, id);
        return false;
    }
    if (was_empty) post_drain(queue, host);
    return true;
}

}  // namespace

std::string monitor_logger_name(const std::string& host) {
    std::string name = "monitor_" + host;
    std::replace(name.begin(), name.end(), '.', ' ');
    return name;
}

log::Logger& monitor_logger(const std::string& host) {
    static std::mutex setting_up;
    const std::string name = monitor_logger_name(host);
    std::lock_guard lock(setting_up);
    log::Logger& logger = log::get_logger(name);
    if (logger.handlers().empty()) {
        log::InitOptions options;
        options.no_date = true;
        options.exist_ok = true;
        log::init_logger(name, options);
    }
    return log::get_logger(name);
}

void monitoring_client(std::shared_ptr<SharedState> shared,
                       std::shared_ptr<helpers::tcp_client::Canceller> canceller, std::string host,
                       int port, std::uint64_t id) {
    post_refresh_tags(host);
    log::Logger& logger = monitor_logger(host);
    helpers::tcp_client::TcpClient client(canceller);
    logger.info("Monitoring started for " + std::to_string(id) + ".");
    logger.debug("Current handlers: " + std::to_string(logger.handlers().size()) + " handler(s)");
    try {
        client.connect(host, std::to_string(port), std::nullopt);
    } catch (const NetError& e) {
        if (e.kind() == ErrorKind::aborted) {
            end_woken(*shared, logger, id);
            return;
        }
        logger.error(std::string("Connect failed: ") + e.what());
        logger.info("Monitoring stopped for " + std::to_string(id) + ".");
        // One job, box first, so the toggle is released only after the user read why.
        shared_ui::gui_post::post_to_frame([id](wxWindow& frame) {
            shared_ui::dialogs().message_box(
                "Connection attempt failed. Make sure you're using the correct ports.",
                "Connection timed out", wxOK | wxICON_ERROR, &frame);
            if (auto* ovu = dynamic_cast<ZelvoOv*>(&frame)) orderly_widgets(*ovu, id);
        });
        return;
    }
    comm::StreamFramer framer;
    const auto queue = std::make_shared<DocumentQueue>();
    while (true) {
        std::string bytes;
        try {
            bytes = client.receive(consts::BUFFER_SIZE, std::nullopt);
        } catch (const NetError& e) {
            if (e.kind() == ErrorKind::aborted) {
                end_woken(*shared, logger, id);
                return;
            }
            if (e.kind() == ErrorKind::reset) logger.warning("Server reset the connection.");
            orderly_stop(logger, client, id);
            return;
        }
        // The start only: a copy of the whole buffer per read would make a long document cost
        // the square of its length.
        if (logger.is_enabled_for(log::DEBUG))
            logger.debug(comm::printable_joined(framer.buffer(), bytes, LOGGED_BYTES));
        if (bytes.empty()) {
            logger.warning(
                "Monitoring stopping because no data was received in last query (occurs when "
                "resetting with monitoring active, but should not occur otherwise).");
            orderly_stop(logger, client, id);
            return;
        }
        for (const auto& item : framer.feed(bytes))
            if (!handle_item(item, framer, *shared, logger, id, queue, host, *canceller)) return;
    }
}

void ZelvoOv::on_toggle_monitor(wxCommandEvent& event) {
    auto* toggle = shared_ui::find_typed<wxToggleButton>(this, consts::BTN_MONITOR);
    const bool pressed = toggle != nullptr && toggle->GetValue();
    const auto previous = monitor_canceller;
    monitor_canceller.reset();
    if (pressed) {
        if (auto* list = shared_ui::find_typed<VehicleList>(this, consts::LIST_CTRL))
            list->delete_all();
        not_shown_dict.clear();
        const StatusDict status = shared->status_dict();
        enable_options_menu(*this, false);
        set_toggle(*this, true);
        std::optional<int> port;
        try {
            port = helpers::tcp_client::parse_port(status.output);
        } catch (const NetError&) {
        }
        // The address names a thread, a logger and its file: only an IPv4 address may.
        if (!port || !helpers::validators::valid_ip(status.ip, false)) {
            log::get_logger().error("Connect failed: " + status.ip + ":" + status.output +
                                    " is not an IPv4 address and port.");
            shared->monitoring_identifier = 0;
            shared_ui::dialogs().message_box(
                "Connection attempt failed. Make sure you're using the correct ports.",
                "Connection timed out", wxOK | wxICON_ERROR, this);
            enable_options_menu(*this, true);
            set_toggle(*this, false);
        } else {
            monitor_canceller = shared->new_canceller();
            helpers::thread_registry::registry().start_with_id(
                "monitoring_" + status.ip,
                [shared = shared, canceller = monitor_canceller, host = status.ip, port = *port](
                    std::uint64_t id) { monitoring_client(shared, canceller, host, port, id); },
                [shared = shared](std::uint64_t id) { shared->monitoring_identifier = id; });
        }
    } else {
        shared->monitoring_identifier = 0;
        set_toggle(*this, false);
        enable_options_menu(*this, true);
        clear_schematic(*this);
    }
    // Woken only now, so an older thread reads who replaced it.
    if (previous) previous->abort();
    vehicle_photos::vehicle_image::set_placeholders();
    event.Skip();
}

}  // namespace ovu
