// The module log and the statistics report: one worker per click, one job of a kind at a time.
// The workers get the shared state, not the window, and hand every widget change to the GUI
// thread, where it finds the window or does nothing.
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <condition_variable>
#include <mutex>

#include "helpers/communication.h"
#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "helpers/thread_registry.h"
#include "ovu/statistics_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/gui_post.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace comm = helpers::communication;
namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace {

constexpr char RECEIVING[] = "Receiving log data. This may take a minute.";

vorpel_helpers::log::Logger& main_log() { return vorpel_helpers::log::get_logger(); }

// Runs `job` on the GUI thread with the main window, if it is still there.
void on_window(std::function<void(ZelvoOv&)> job) {
    shared_ui::gui_post::post_to_frame([job = std::move(job)](wxWindow& frame) {
        if (auto* window = dynamic_cast<ZelvoOv*>(&frame)) job(*window);
    });
}

void show_box(std::string text, std::string caption, long style, bool owned = false) {
    on_window([text = std::move(text), caption = std::move(caption), style, owned](ZelvoOv& ovu) {
        shared_ui::dialogs().message_box(to_wx(text), to_wx(caption), style,
                                         owned ? &ovu : nullptr);
    });
}

void set_pane(std::string text) {
    on_window([text = std::move(text)](ZelvoOv& ovu) {
        if (ovu.text_ctrl_config != nullptr) ovu.text_ctrl_config->SetValue(to_wx(text));
    });
}

// Runs `job` on the GUI thread and waits until it has run there or has been dropped (the
// window went); false then, or when the program closes meanwhile.
bool on_window_and_wait(SharedState& shared, std::function<void(ZelvoOv&)> job) {
    struct Handshake {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool ran = false;
    };
    // The job's last copy signals the end, whether the job ran or was thrown away unrun.
    struct EndSignal {
        explicit EndSignal(std::shared_ptr<Handshake> h) : handshake(std::move(h)) {}
        EndSignal(const EndSignal&) = delete;
        EndSignal& operator=(const EndSignal&) = delete;
        ~EndSignal() {
            std::lock_guard lock(handshake->mutex);
            handshake->ended = true;
            handshake->changed.notify_all();
        }
        const std::shared_ptr<Handshake> handshake;
    };
    auto handshake = std::make_shared<Handshake>();
    auto signal = std::make_shared<EndSignal>(handshake);
    on_window([job = std::move(job), signal = std::move(signal)](ZelvoOv& ovu) {
        job(ovu);
        std::lock_guard lock(signal->handshake->mutex);
        signal->handshake->ran = true;
    });
    std::unique_lock lock(handshake->mutex);
    while (!handshake->changed.wait_for(lock, std::chrono::milliseconds(100),
                                        [&] { return handshake->ended; }))
        if (shared.stop_threads) return false;
    return handshake->ran;
}

// Puts a module log into the text pane. A large log goes in slices, each a GUI job of its own
// that the worker waits for before it hands over the next, so the window stays responsive between
// them. The pane stays frozen from the first slice to the last: GTK's text view then takes text
// into a buffer that is not shown, without laying out and scrolling to each slice's end (which
// grows with the text already in it). The pane ends as setting the whole text would leave it:
// the text, the insertion point at its start.
void fill_pane(SharedState& shared, const std::string& text) {
    constexpr std::size_t SLICE_BYTES = 256 * 1024;
    const auto slices = comm::text_slices(text, SLICE_BYTES);
    if (slices.size() <= 1) {
        set_pane(text);
        return;
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == slices.size();
        const bool shown = on_window_and_wait(
            shared, [slice = wxString::FromUTF8(slices[i].data(), slices[i].size()), first,
                     last](ZelvoOv& ovu) {
                wxTextCtrl* pane = ovu.text_ctrl_config;
                if (pane == nullptr) return;
                if (first) {
                    pane->Freeze();
                    pane->SetValue(slice);
                } else {
                    pane->AppendText(slice);
                }
                if (last) {
                    pane->Thaw();
                    pane->SetInsertionPoint(0);
                }
            });
        if (!shown) return;
    }
}

void no_service_box(const StatusDict& status) {
    show_box("No ZeLVO-I detected at " + status.ip + ":" + status.communication +
                 ". Make sure IP and port are correct and that ZeLVO-I is running at that IP.",
             "Connection failed", wxOK | wxICON_ERROR);
}

// One exchange for a worker with the service at `status`, the address the job took when it
// started; nothing when no connection could be made (the box is shown).
std::optional<vorpel_helpers::xml::ElementTree> ask_service(
    const std::shared_ptr<SharedState>& shared, const StatusDict& status,
    const std::string& message, const std::function<void()>& on_sent = {}) {
    auto reply = comm::get_xml_response(
        {status.ip, status.communication}, message, shared->new_canceller(),
        [](const std::string& warning) { main_log().warning(warning); }, on_sent,
        shared->link_times.timeout, shared->link_times.max_reply_bytes);
    if (!reply) no_service_box(status);
    return reply;
}

// The content of an "OK" reply, decoded; throws when the reply lacks it.
std::string decoded_content(const vorpel_helpers::xml::Element& root) {
    const auto content = comm::child_text(root, comm::R_CONTENT);
    if (!content || content->empty()) throw std::runtime_error("The reply has no content.");
    return comm::decode_base64_relaxed(*content);
}

// The box text of a job's failure: a reply or report refused by a reader's bound is named with
// the address it came from (`status`, the job's) and the bound it passes, not told as a fault
// of the exchange; any other failure is `prefix` and the failure's own text.
std::string failure_text(const std::exception& error, const std::string& prefix,
                         const std::string& document, const StatusDict& status) {
    if (const auto* refusal = dynamic_cast<const vorpel_helpers::xml::BoundError*>(&error)) {
        return comm::not_read_text(
            document + " sent by ZeLVO-I at " + status.ip + ":" + status.communication, *refusal);
    }
    return prefix + comm::cut_text(error.what());
}

// Ends a job: its flag falls and, after the job's other updates, its button comes back.
void end_job(std::atomic<bool>& flag, std::function<void(ZelvoOv&)> enable) {
    flag = false;
    on_window(std::move(enable));
}

}  // namespace

// ------------------------------------------------------------------------- module log

void ZelvoOv::on_download_log(wxCommandEvent& event) {
    auto& modules = shared_ui::require_window<wxNotebook>(this, consts::X_MODULES);
    wxWindow* page = modules.GetCurrentPage();
    if (page == nullptr) {
        shared_ui::dialogs().message_box("No tab selected.", "Error", wxOK | wxCENTRE, nullptr);
        return;
    }
    if (shared->log_job.exchange(true)) return;  // the running job's answer comes first
    auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (button != nullptr) button->Disable();
    const std::string message = comm::form_message(
        {{"module_name", shared_ui::from_wx(page->GetName())}}, comm::CMD_DOWNLOAD_LOG);
    const wxWindowID button_id = button != nullptr ? button->GetId() : wxID_ANY;
    helpers::thread_registry::registry().start(
        "download_log", [state = shared, message, button_id] {
            get_log(state, message);
            end_job(state->log_job, [button_id](ZelvoOv& ovu) {
                if (wxWindow* b = ovu.FindWindow(button_id); b != nullptr && button_id != wxID_ANY)
                    b->Enable();
            });
        });
}

void ZelvoOv::get_log(std::shared_ptr<SharedState> shared, std::string message) {
    const StatusDict status = shared->status_dict();
    try {
        const auto reply = ask_service(shared, status, message, [] { set_pane(RECEIVING); });
        if (!reply) return;
        const auto root = reply->root();
        const auto answer = comm::child_text(root, comm::R_STATUS);
        if (answer == comm::STATUS_OK) {
            fill_pane(*shared, helpers::text_forms::displayable_text(decoded_content(root)));
            return;
        }
        set_pane("");
        const auto text = comm::child_text(root, comm::R_MESSAGE);
        show_box("System responded with status " + comm::cut_text(answer.value_or("")) + ": " +
                     (text ? comm::cut_text(*text) : std::string("no message")),
                 "Completed", wxOK | wxCENTRE);
    } catch (const std::exception& e) {
        // The pane must not go on saying the log is on its way.
        main_log().warning(std::string("The module log could not be downloaded: ") + e.what());
        set_pane("");
        show_box(
            failure_text(e, "The module log could not be downloaded: ", "The module log", status),
            "Download failed!", wxOK | wxICON_WARNING);
    }
}

// ------------------------------------------------------------------------- statistics

void ZelvoOv::download_zlvstat(std::shared_ptr<SharedState> shared) {
    struct JobEnd {
        std::shared_ptr<SharedState> shared;
        ~JobEnd() {
            end_job(shared->zlvstat_job, [](ZelvoOv& ovu) {
                if (ovu.zlvstat_button != nullptr) ovu.zlvstat_button->Enable();
            });
        }
    } job_end{shared};
    on_window([](ZelvoOv& ovu) {
        if (auto* list = shared_ui::find_typed<wxListCtrl>(&ovu, consts::LIST_CTRL_ZLVSTAT))
            list->ClearAll();
    });
    const StatusDict status = shared->status_dict();
    try {
        const auto reply = ask_service(shared, status, comm::form_message({}, comm::CMD_ZLVSTAT));
        if (!reply) return;
        const auto root = reply->root();
        if (comm::child_text(root, comm::R_STATUS) != comm::STATUS_OK) {
            show_box("Failed to obtain zlvstat.", "Failed", wxOK | wxCENTRE, true);
            return;
        }
        auto rows = comm::statistics_rows(
            decoded_content(root), [](const std::string& warning) { main_log().warning(warning); });
        on_window([rows = std::move(rows)](ZelvoOv& ovu) mutable {
            auto* list = shared_ui::find_typed<StatisticsList>(&ovu, consts::LIST_CTRL_ZLVSTAT);
            if (list == nullptr) return;
            list->AppendColumn("Tag", wxLIST_FORMAT_LEFT, 140);
            list->AppendColumn("Value", wxLIST_FORMAT_LEFT, 500);
            list->append_rows(std::move(rows));
        });
    } catch (const std::exception& e) {
        main_log().warning(std::string("The statistics could not be downloaded: ") + e.what());
        show_box(failure_text(e, "Failed to obtain zlvstat: ", "The statistics report", status),
                 "Failed", wxOK | wxICON_WARNING, true);
    }
}

}  // namespace ovu
