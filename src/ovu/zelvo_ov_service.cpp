// The main window's commands that act on the service: upload, download, reset, reboot and
// hysteresis shutdown. Checks, questions and pages belong to the GUI thread; every connect,
// send and read runs on a worker while the GUI thread waits (shared_ui::blocking_task).
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <optional>

#include "config.h"
#include "helpers/atomic_file.h"
#include "helpers/communication.h"
#include "helpers/consts.h"
#include "helpers/exception_report.h"
#include "helpers/text_forms.h"
#include "modules/base.h"
#include "ovu/i_alive.h"
#include "ovu/main_script.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_documents.h"
#include "shared_ui/blocking_task.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace comm = helpers::communication;
namespace consts = helpers::consts;
namespace log = vorpel_helpers::log;
namespace xml = vorpel_helpers::xml;
using helpers::tcp_client::ErrorKind;
using helpers::tcp_client::NetError;
using helpers::tcp_client::TcpClient;
using shared_ui::to_wx;

namespace {

constexpr char UPLOAD_FAILED[] = "Upload failed!";
constexpr char DOWNLOAD_FAILED[] = "Download failed!";
constexpr char REBOOT_ABORTED[] = "Reboot aborted";
constexpr char CONF_DUMP[] = "i_conf.xml";
constexpr unsigned CONF_DUMP_MODE = 0600;  // the dump holds passwords

log::Logger& main_log() { return log::get_logger(); }

int box(const std::string& text, const std::string& caption, long style,
        wxWindow* parent = nullptr) {
    return shared_ui::dialogs().message_box(to_wx(text), to_wx(caption), style, parent);
}

// The description of the exception being handled, with its type and trace.
std::string described_error() {
    return helpers::exception_report::full_description(
        helpers::exception_report::describe(std::current_exception()));
}

// True when `error` is the abort of the wait by the Cancel button of "Please wait": the user's
// own word, no fault of the service or of the connection.
bool is_cancel(const std::exception& error) {
    const auto* net = dynamic_cast<const NetError*>(&error);
    return net != nullptr && net->kind() == ErrorKind::aborted;
}

// Tells the user's Cancel as what it was, in the main log and in a box.
void tell_cancel(const std::string& caption, const std::string& text) {
    main_log().info(text);
    box(text, caption, wxOK | wxICON_INFORMATION);
}

// The download's Cancel: the reply, whole or not, is not loaded.
bool cancelled(const std::exception& error) {
    if (!is_cancel(error)) return false;
    tell_cancel("Download cancelled",
                "The download was cancelled. The configuration was not loaded.");
    return true;
}

void disable_monitor_toggle(wxWindow* frame) {
    if (auto* toggle = shared_ui::find_typed<wxWindow>(frame, consts::BTN_MONITOR))
        toggle->Disable();
}

// Runs a network step of a command on a worker while this thread waits.
void network_step(ZelvoOv& ovu, const std::shared_ptr<helpers::tcp_client::Canceller>& canceller,
                  const std::string& message, std::function<void()> work) {
    const StatusDict status = ovu.shared->status_dict();
    shared_ui::blocking_task::run(
        "service_command", to_wx(message + " " + status.ip + ":" + status.communication + " ..."),
        canceller, std::move(work));
}

// ------------------------------------------------------------------ one-way requests

// A command that sends one request and reads no reply, in the words the user is told of it.
struct OneWayWords {
    std::string noun;      // "upload": "The upload was cancelled ..."
    std::string caption;   // "Upload": "Upload cancelled", "Upload sent"
    std::string request;   // "configuration": "... the whole configuration ..."
    std::string progress;  // what "Please wait" says while the request goes out
};

const OneWayWords UPLOAD_WORDS{"upload", "Upload", "configuration", "Uploading to"};

// A request that reads no reply, sent in two steps that Cancel can end: the connect, then the
// send. Once its last byte is out the service has it and nothing calls it back, so a Cancel
// pressed after that is too late: the command ends as a sent one, and says so. A Cancel before
// it ends the command as cancelled, told with how much had gone out.
class OneWayRequest {
  public:
    OneWayRequest(ZelvoOv& ovu, OneWayWords words)
        : ovu_(ovu),
          words_(std::move(words)),
          status_(ovu.shared->status_dict()),
          canceller_(ovu.shared->new_canceller()),
          client_(canceller_) {}

    void connect(std::chrono::milliseconds timeout) {
        network_step(ovu_, canceller_, "Connecting to",
                     [&] { client_.connect(status_.ip, status_.communication, timeout); });
    }

    // Returns once the whole request has gone out, also when Cancel came after that.
    void send(const std::string& bytes, std::chrono::milliseconds timeout) {
        try {
            network_step(ovu_, canceller_, words_.progress, [&] {
                sent_ = Sent::part;
                client_.send_all(bytes, timeout);
                sent_ = Sent::whole;
                client_.close();
            });
        } catch (const NetError& e) {
            if (e.kind() != ErrorKind::aborted || sent_ != Sent::whole) throw;
            late_cancel_ = true;
            main_log().warning("Cancel came after the " + words_.noun +
                               " had been sent whole; the " + words_.noun + " stands.");
        }
    }

    // When `error` is the user's Cancel, tells it as a cancel and returns true.
    bool told_cancelled(const std::exception& error) const {
        if (!is_cancel(error)) return false;
        const std::string before = sent_ == Sent::nothing
                                       ? "anything was sent"
                                       : "the whole " + words_.request + " had been sent";
        tell_cancel(words_.caption + " cancelled",
                    "The " + words_.noun + " was cancelled before " + before + " to ZeLVO-I.");
        return true;
    }

    // Called once the command has done what a sent request does: a Cancel that came too late
    // to stop it is told now, so the user does not take the command for cancelled.
    void finish() const {
        if (!late_cancel_) return;
        box("Cancel came too late: the whole " + words_.request +
                " had already been sent to ZeLVO-I, so the " + words_.noun + " was not cancelled.",
            words_.caption + " sent", wxOK | wxICON_INFORMATION);
    }

    const StatusDict& status() const { return status_; }

  private:
    // How much of the request had gone out; the worker writes it, this thread reads it once
    // the step has ended.
    enum class Sent { nothing, part, whole };

    ZelvoOv& ovu_;
    const OneWayWords words_;
    const StatusDict status_;
    const std::shared_ptr<helpers::tcp_client::Canceller> canceller_;
    TcpClient client_;
    std::atomic<Sent> sent_{Sent::nothing};
    bool late_cancel_ = false;
};

// ------------------------------------------------------------------ upload check

bool is_offender(wxWindow* control, wxWindow* box) {
    auto* text = dynamic_cast<wxTextCtrl*>(control);
    return text != nullptr && text->GetBackgroundColour() == wxColour(255, 0, 0) &&
           text->IsShown() && box->IsShown();
}

// Red text fields of the group boxes directly on `panel`, as offender lines.
void collect_offenders(wxWindow* panel, const std::string& location, std::string& lines) {
    for (wxWindow* box : panel->GetChildren()) {
        if (dynamic_cast<wxStaticBox*>(box) == nullptr) continue;
        for (wxWindow* control : box->GetChildren()) {
            if (!is_offender(control, box)) continue;
            std::string name = shared_ui::from_wx(control->GetName());
            std::replace(name.begin(), name.end(), '_', ' ');
            lines += "\"" + location + "\" missing \"" + name + "\"\n";
        }
    }
}

std::string page_name(wxWindow* page) {
    if (auto* base = dynamic_cast<modules::base::Base*>(page)) return base->name;
    return shared_ui::from_wx(page->GetName());
}

// Page by page: the page's own group boxes, then those of its lane tabs ("<module>-Lane <n>").
std::string invalid_controls(wxNotebook& modules) {
    std::string lines;
    for (std::size_t i = 0; i < modules.GetPageCount(); ++i) {
        wxWindow* page = modules.GetPage(i);
        const std::string name = page_name(page);
        collect_offenders(page, name, lines);
        auto* lanes = shared_ui::find_typed<wxNotebook>(page, consts::LANE_MODULES);
        if (lanes == nullptr) continue;
        for (std::size_t lane = 0; lane < lanes->GetPageCount(); ++lane) {
            wxWindow* panel = lanes->GetPage(lane);
            const std::string panel_name = page_name(panel);
            const std::string number = panel_name.substr(panel_name.rfind('_') + 1);
            collect_offenders(panel, name + "-Lane " + number, lines);
        }
    }
    return lines;
}

// ------------------------------------------------------------------ upload sending

std::string update_channel_of(const ConfigDocuments::ConfigurationSet& confs) {
    namespace icm = vorpel_helpers::i_conf_manager;
    for (const auto& [name, document] : confs) {
        if (name != icm::CONF_GLOBAL) continue;
        const auto* defaults = document.find(icm::SEC_DEFAULT);
        if (defaults == nullptr || !defaults->is_table()) break;
        const auto* channel = defaults->as_table().find(icm::GLOBAL_UPDATE_CHANNEL);
        if (channel != nullptr && channel->is_string()) return channel->as_string();
        break;
    }
    throw std::runtime_error(
        "The configuration set has no update channel in global's DEFAULT table.");
}

// The general failure of a form-5 upload, from within the handler of the error.
void toml_upload_failed() {
    main_log().error("on_upload:" + described_error());
    box("Upload failed because of a problem with connection. Consult ovu.log for details.",
        UPLOAD_FAILED, wxOK | wxICON_WARNING);
}

std::string deletions_text(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [kind, name] : pairs)
        out += (out.empty() ? "" : ", ") + ("(" + kind + ", " + name + ")");
    return "[" + out + "]";
}

}  // namespace

// ------------------------------------------------------------------------- upload

void ZelvoOv::on_upload() {
    auto& modules = shared_ui::require_window<wxNotebook>(this, consts::X_MODULES);
    if (modules.GetPageCount() == 0) {
        box("Uploading an empty conf is not allowed!", UPLOAD_FAILED, wxOK | wxICON_INFORMATION);
        return;
    }
    if (const std::string lines = invalid_controls(modules); !lines.empty()) {
        box(lines, "Upload failed", wxOK | wxICON_WARNING);
        return;
    }
    // The form is read once: one the alive poll reports meanwhile waits until the upload ends.
    FormHold hold(*this);
    const bool form4 = hold.form() == 4;
    // Built whole before anything is asked: a module that cannot be written ends the upload
    // before the overwrite question, and what the user confirms is what goes out. It changes
    // nothing in the window until it is sent.
    std::optional<xml::ElementTree> conf;
    std::optional<Built<ConfigDocuments::ConfigurationSet>> confs;
    try {
        if (form4)
            conf = documents.create_xml();
        else
            confs = documents.create_toml();
    } catch (const IncompleteDocument& error) {
        documents::report_incomplete(*this, "Upload failed",
                                     "Nothing was sent, because these modules could not be "
                                     "written:",
                                     error.failures,
                                     "The configuration of ZeLVO-I was not changed.");
        return;
    } catch (const std::exception&) {
        if (form4) throw;
        toml_upload_failed();
        return;
    }
    if (!documents::confirm_form_change(*this, hold.form(), documents::FormChangeTarget::upload))
        return;
    if (!form4) documents::tell_rules_left_out(*this, "the upload");
    if (box("Uploading your configuration will overwrite the one present on the server. Do you "
            "want to proceed?",
            "Warning!", wxYES_NO | wxICON_WARNING, this) != wxYES)
        return;
    if (form4)
        upload_xml(*conf);
    else
        upload_toml(std::move(*confs));
}

void ZelvoOv::upload_xml(const xml::ElementTree& conf) {
    OneWayRequest request(*this, UPLOAD_WORDS);
    try {
        main_log().info("Uploading conf with update channel " +
                        conf.root().findtext(consts::X_UPDATE_CHANNELS).value_or(""));
        request.connect(shared->link_times.timeout);
        const std::string message = comm::conf_message_xml(conf.root());
        set_i_alive(*this, false);
        main_log().info("on_upload: Upload command sent. Attempting to reestablish connection ...");
        request.send(message, shared->link_times.timeout);
    } catch (const std::exception& e) {
        if (request.told_cancelled(e)) return;
        main_log().error(std::string("on_upload: ") + e.what());
        box("Upload failed because of a problem with connection. Consult ovu's log for details.",
            UPLOAD_FAILED, wxOK | wxICON_WARNING);
        return;
    }
    disable_monitor_toggle(this);
    request.finish();
}

void ZelvoOv::upload_toml(Built<ConfigDocuments::ConfigurationSet> built) {
    const ConfigDocuments::ConfigurationSet& confs = built.document;
    OneWayRequest request(*this, UPLOAD_WORDS);
    try {
        main_log().info("Uploading conf with update channel " + update_channel_of(confs) + ".");
        try {
            request.connect(shared->link_times.timeout);
        } catch (const NetError& e) {
            if (e.kind() != ErrorKind::refused) throw;
            const std::string address = request.status().ip + ":" + request.status().communication;
            main_log().error("Upload to " + address + " failed because connection was refused.");
            box("Could not upload to " + address +
                    ". Make sure ZeLVO-I is running on that IP and listening on correct port.",
                UPLOAD_FAILED, wxOK | wxICON_WARNING);
            return;
        }
        std::vector<std::pair<std::string, std::string>> texts;
        for (const auto& [name, document] : confs)
            texts.emplace_back(name, vorpel_helpers::i_conf_manager::serialize_conf(document));
        main_log().debug("Deleting modules: " + deletions_text(deleted_modules));
        const std::string message = comm::conf_message_toml(texts, deleted_modules);
        set_i_alive(*this, false);
        main_log().info("on_upload: Upload command sent. Attempting to reestablish connection ...");
        request.send(message, shared->link_times.timeout);
        // Only a sent list is done with: a failed upload sends the deletions next time.
        deleted_modules.clear();
    } catch (const std::exception& e) {
        if (request.told_cancelled(e)) return;
        toml_upload_failed();
        return;
    }
    built.keep();
    request.finish();
}

// ------------------------------------------------------------------------- download

void ZelvoOv::on_download() {
    // The pages are read for one form: one the alive poll reports meanwhile waits.
    FormHold hold(*this);
    if (!shared->alive) {
        box("Could not establish connection. Please ensure ZeLVO-OV is connected to ZeLVO-I and "
            "try again.",
            DOWNLOAD_FAILED, wxOK | wxICON_WARNING);
        return;
    }
    const StatusDict status = shared->status_dict();
    const auto timeout = shared->link_times.short_timeout;
    const std::size_t cap = shared->link_times.max_reply_bytes;
    auto canceller = shared->new_canceller();
    TcpClient client(canceller);
    try {
        network_step(*this, canceller, "Connecting to", [&] {
            client.connect(status.ip, status.communication, timeout);
            client.send_all(comm::form_message({}, comm::CMD_CONF_REQUEST), timeout);
        });
    } catch (const std::exception& e) {
        if (cancelled(e)) return;
        // A failed send is a connection fault too, not an uncaught error.
        main_log().error(std::string("Could not download conf.\n") + e.what());
        box("Could not download conf due to connection error!", DOWNLOAD_FAILED,
            wxOK | wxICON_WARNING);
        return;
    }
    std::optional<xml::ElementTree> reply;
    try {
        network_step(*this, canceller, "Downloading from",
                     [&] { reply = comm::read_document(client, timeout, cap); });
    } catch (const xml::TooLargeError&) {
        main_log().error("Could not download conf: the reply is larger than " +
                         std::to_string(cap) + " bytes.");
        box("The reply of ZeLVO-I is larger than " + std::to_string(cap / (1024 * 1024)) +
                " MiB and was not read. Check the communication port.",
            DOWNLOAD_FAILED, wxOK | wxICON_WARNING);
        return;
    } catch (const xml::BoundError& e) {
        // A reply refused by a bound of the reader: the service would send the same again, so
        // this is no interruption to wait out.
        main_log().error(std::string("Could not download conf: ") + e.what());
        box(comm::not_read_text(
                "The configuration sent by ZeLVO-I at " + status.ip + ":" + status.communication,
                e) +
                " The module pages were not changed.",
            DOWNLOAD_FAILED, wxOK | wxICON_WARNING);
        return;
    } catch (const std::exception& e) {
        if (cancelled(e)) return;
        main_log().warning(std::string("Download interrupted: ") + e.what());
        box("Could not download due to I resetting. Try again in a few seconds.", DOWNLOAD_FAILED,
            wxOK | wxICON_WARNING);
        return;
    }
    client.close();
    load_download(reply->root());
}

void ZelvoOv::load_download(const xml::Element& root) {
    const auto status = comm::child_text(root, comm::R_STATUS);
    if (status != comm::STATUS_OK) {
        std::string text = status
                               ? "ZeLVO-I answered with status \"" + comm::cut_text(*status) + "\""
                               : "ZeLVO-I answered without a status";
        if (const auto message = comm::child_text(root, comm::R_MESSAGE))
            text += ": " + comm::cut_text(*message);
        main_log().warning("Download refused. " + text + ".");
        box(text + ". The configuration was not loaded.", DOWNLOAD_FAILED, wxOK | wxICON_WARNING);
        return;
    }
    const xml::Element conf = root.find(comm::R_CONF);
    if (!conf) {
        main_log().warning("Download: the reply holds no configuration.");
        box("ZeLVO-I answered without a configuration. Nothing was loaded.", DOWNLOAD_FAILED,
            wxOK | wxICON_WARNING);
        return;
    }
    auto* level = shared_ui::find_typed<wxWindow>(this, consts::MAIN_LOG_LEVEL);
    bool replaced = false;
    if (root.find(comm::R_VERSION)) {
        if (level != nullptr) level->Enable();
        replaced = documents.parse_toml(conf);
    } else {
        if (level != nullptr) level->Disable();
        if (command_line_level == log::DEBUG) write_conf_dump(conf);
        replaced = documents.parse_xml(conf);
    }
    if (!replaced) return;
    // The warnings the new pages raised (a downstream module missing) come first.
    show_queued_boxes();
    box("Download complete!", "Success!", wxOK | wxCENTRE);
}

void ZelvoOv::write_conf_dump(const xml::Element& conf) {
    try {
        helpers::atomic_file::replace_file(
            CONF_DUMP, conf.to_string({.pretty = false, .declaration = false, .encoding = "ASCII"}),
            CONF_DUMP_MODE);
    } catch (const std::exception& e) {
        main_log().error(std::string("The conf dump could not be written: ") + e.what());
    }
}

// ------------------------------------------------------------------------- reset, reboot

void ZelvoOv::on_reset(const std::string& msg) {
    if (!shared->alive) return;
    if (msg == comm::CMD_REBOOT) {
        const StatusDict status = shared->status_dict();
        const std::string question =
            "Sending reboot signal to " + config::site_name() + " at " + status.ip +
            " (unsupported on GV3).\nType REBOOT to confirm or cancel to abort.";
        if (!confirmed(question)) {
            box("Remote machine was NOT rebooted.", REBOOT_ABORTED, wxOK | wxCENTRE);
            return;
        }
    }
    // An earlier reset's wait for the service ends here: its timer would otherwise start a
    // download in the middle of this send. This command starts a wait of its own afterwards.
    if (download_timer) download_timer->Stop();
    const std::string message = comm::form_message({}, msg);
    main_log().info("Sending command " + msg + " ...");
    const bool reboot = msg == comm::CMD_REBOOT;
    OneWayRequest request(*this,
                          {reboot ? "reboot" : "reset", reboot ? "Reboot" : "Reset",
                           reboot ? "reboot command" : "reset command", "Sending " + msg + " to"});
    try {
        request.connect(shared->link_times.timeout);
        request.send(message, shared->link_times.timeout);
    } catch (const std::exception& e) {
        // Cancelled before the command was out: the service does not reset, so nothing new
        // waits for it to come back; an earlier reset's wait goes on.
        if (request.told_cancelled(e)) {
            if (download_timer) download_timer->Start();
            return;
        }
        main_log().log_with_traceback(
            log::ERROR, "An error has occurred while attempting to send message " + msg + ":",
            described_error());
        box("The command " + msg + " could not be sent to " + request.status().ip + ":" +
                request.status().communication + ": " + comm::cut_text(e.what()),
            "Command failed", wxOK | wxICON_WARNING);
    }
    shared->resetting = true;
    set_i_alive(*this, false);
    start_reset_timer();
    disable_monitor_toggle(this);
    request.finish();
}

bool ZelvoOv::confirmed(const std::string& question) {
    wxString answer;
    if (!shared_ui::dialogs().get_text(to_wx(question), "Confirm reboot", wxEmptyString, this,
                                       answer))
        return false;
    return helpers::text_forms::equals_ignoring_case(shared_ui::from_wx(answer), "REBOOT");
}

void ZelvoOv::start_reset_timer() {
    // One timer at a time: the earlier one goes before the new one starts. Its tick handler is
    // bound once, for every timer to come.
    if (download_timer) download_timer->Stop();
    download_timer.reset();
    if (!reset_tick_bound_) {
        Bind(wxEVT_TIMER, &ZelvoOv::on_reset_tick, this);
        reset_tick_bound_ = true;
    }
    download_timer = std::make_unique<wxTimer>(this);
    download_timer->Start(static_cast<int>(shared->link_times.reset_period.count()));
}

void ZelvoOv::on_reset_tick(wxTimerEvent& event) {
    // The ticks of other timers of the window go on to their own handlers.
    if (!download_timer || &event.GetTimer() != download_timer.get()) {
        event.Skip();
        return;
    }
    on_reset_download();
}

void ZelvoOv::on_reset_download() {
    main_log().info("Checking if reset completed to download log.");
    if (!shared->alive || !download_timer) return;
    download_timer->Stop();
    // The timer is destroyed after the handler of its tick has returned.
    std::shared_ptr<wxTimer> finished(download_timer.release());
    CallAfter([finished] {});
    on_download();
}

// ------------------------------------------------------------------------- hysteresis

void ZelvoOv::on_shutdown_hist() {
    const StatusDict status = shared->status_dict();
    const std::string question = "Sending hysteresis shutdown signal to " + config::site_name() +
                                 " at " + status.ip +
                                 " (requires ZeLVO-I v5.3 or newer).\nThis will reboot the system "
                                 "after some time. Type REBOOT to confirm or cancel to abort.";
    if (!confirmed(question)) {
        box("Remote machine will NOT be rebooted.", REBOOT_ABORTED, wxOK | wxCENTRE);
        return;
    }
    OneWayRequest request(*this, {"hysteresis shutdown", "Hysteresis shutdown",
                                  "hysteresis shutdown command", "Sending hysteresis shutdown to"});
    try {
        request.connect(shared->link_times.short_timeout);
        request.send(comm::form_message({}, comm::CMD_HYST_SHUTDOWN),
                     shared->link_times.short_timeout);
    } catch (const std::exception& e) {
        if (request.told_cancelled(e)) return;
        main_log().error(std::string("Could not send hysteresis shutdown command: ") + e.what());
        box("Could not send command. Please try again.", "Failure!", wxOK | wxICON_WARNING);
        return;
    }
    request.finish();
}

}  // namespace ovu
