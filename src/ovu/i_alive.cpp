// The window's side of the alive poll.
#include "ovu/i_alive.h"

#include <wx/statbmp.h>
#include <wx/tglbtn.h>

#include "helpers/communication.h"
#include "helpers/consts.h"
#include "helpers/i_alive.h"
#include "helpers/thread_registry.h"
#include "ovu/sound.h"
#include "ovu/status_leds.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/gui_post.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
namespace log = vorpel_helpers::log;
using shared_ui::to_wx;

namespace {

// The label apply_cycle searches for; it has to match the button's visible text exactly, or every
// parsed cycle ends as disconnected.
constexpr char MAKE_CUSTOM[] = "Make custom";

LedLoader& led_loader() {
    static LedLoader loader;
    return loader;
}

std::function<void()>& connected_sound() {
    static std::function<void()> sound;
    return sound;
}

// When set, start_i_alive hands the window to this function instead of claiming an address and
// starting a worker.
std::function<void(ZelvoOv&)>& poll_starter() {
    static std::function<void(ZelvoOv&)> starter;
    return starter;
}

// The alive logger once a poll has set it up; the main log before that.
log::Logger& link_log() {
    auto& alive = log::get_logger(consts::LOG_ALIVE);
    return alive.handlers().empty() ? log::get_logger() : alive;
}

// What the window shows of one poll cycle, on the GUI thread, in the cycle's order: site facts,
// title, form and button (the form waits while a command runs), then set_i_alive (sound and
// toggle, flag, LED). A command reads the site facts once as it starts, so they change at once.
void apply_cycle(ZelvoOv& ovu, const helpers::i_alive::Cycle& cycle) {
    // A cycle that was not parsed leaves site facts, title and form as they were and changes only
    // the alive state below.
    if (cycle.parsed) {
        helpers::i_alive::record_site(cycle);
        ovu.SetTitle(to_wx(cycle.title));
        wxWindow* button = shared_ui::find_window_by_label(&ovu, MAKE_CUSTOM);
        if (button == nullptr) {
            log::get_logger(consts::LOG_ALIVE)
                .error("Stopping ... The button \"Make custom\" does not exist.");
            // Without the button the form is not applied, and the window counts as disconnected
            // even if cycle.alive is true.
            set_i_alive(ovu, false);
            return;
        }
        ovu.apply_service_form(cycle.form);
    }
    set_i_alive(ovu, cycle.alive);
}

void set_up_alive_log() {
    log::InitOptions options;
    // This runs on every start_i_alive, so the logger may already be there from an earlier poll.
    options.no_date = true;
    options.exist_ok = true;
    log::init_logger(consts::LOG_ALIVE, options);
}

}  // namespace

void set_led_loader(LedLoader loader) { led_loader() = std::move(loader); }

// A loader that has been set replaces the built-in one for every state; there is no falling back
// for a single state.
wxBitmap led_bitmap(const std::string& state) {
    return led_loader() ? led_loader()(state) : status_leds::led(state);
}

void set_connected_sound(std::function<void()> sound) { connected_sound() = std::move(sound); }

void set_poll_starter(std::function<void(ZelvoOv&)> starter) {
    poll_starter() = std::move(starter);
}

void play_connected() {
    if (connected_sound()) {
        connected_sound()();
        return;
    }
    sound::play_connected();
}

void change_led(const std::string& led_type) {
    wxWindow* frame = shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME);
    auto* led =
        frame == nullptr ? nullptr : shared_ui::find_typed<wxStaticBitmap>(frame, consts::LED);
    if (led == nullptr) {
        link_log().debug("Could not change led, because it does not exist");
        return;
    }
    // During shutdown the windows can still be found while they are being destroyed, so a late
    // cycle must not touch the bitmap.
    if (led->IsBeingDeleted() || frame->IsBeingDeleted()) {
        link_log().debug("Could not change led, because the main program is closing.");
        return;
    }
    led->SetBitmap(led_bitmap(led_type));
}

void set_i_alive(ZelvoOv& ovu, bool status) {
    // Compares with the flag before it is overwritten below; the other order would never see a
    // change. For the results true, true, false, false the sound plays once and "Connected" is
    // logged once, but "Disconnected" is logged twice.
    if (!ovu.shared->alive && status) {
        play_connected();
        link_log().info("Connected");
        if (auto* toggle = shared_ui::find_typed<wxWindow>(&ovu, consts::BTN_MONITOR))
            toggle->Enable();
    }
    ovu.shared->alive = status;
    if (status) {
        change_led(consts::LED_GREEN);
    } else {
        link_log().info("Disconnected");
        change_led(consts::LED_RED);
    }
}

// Prepares the window, then starts a worker for the current address. The log comes first so that
// messages from here on can go to the alive log. When the address is already claimed, LED and flag
// have still been reset, and the next cycle of the running poll sets them again.
void start_i_alive(ZelvoOv& ovu) {
    set_up_alive_log();
    change_led(consts::LED_GRAY);
    // Clearing the flag makes the next successful cycle count as a change, so the sound and
    // "Connected" come again.
    ovu.shared->alive = false;
    const std::string message =
        helpers::communication::form_message({}, helpers::communication::CMD_ALIVE);
    if (poll_starter()) {
        poll_starter()(ovu);
        return;
    }
    const std::string ip = ovu.shared->status_dict().ip;
    // One poll per address: entering the address again keeps the poll that serves it.
    if (!ovu.shared->claim_poll(ip)) return;

    helpers::i_alive::PollParams params;
    // The callbacks hold the shared state by shared_ptr and not the window, so it stays valid for
    // the worker even if the window goes first.
    const std::shared_ptr<SharedState> shared = ovu.shared;
    params.ip = ip;
    // Read anew at each call, so changed communication settings reach a running poll; keep_going
    // below stays tied to the address the poll was started for.
    params.endpoint = [shared] {
        const StatusDict status = shared->status_dict();
        return helpers::communication::Endpoint{status.ip, status.communication};
    };
    params.keep_going = [shared, ip] { return shared->poll_continues(ip); };
    // Reads and clears the request in one step, so one reset is taken by one cycle only.
    params.take_resetting = [shared] { return shared->resetting.exchange(false); };
    params.wait = [shared](std::chrono::milliseconds period) {
        return shared->wait_for_stop(period);
    };
    // Called on the worker, so the cycle is copied into the posted function, which runs later on
    // the GUI thread. The cast skips a frame that is not the main window.
    params.on_cycle = [](const helpers::i_alive::Cycle& cycle) {
        shared_ui::gui_post::post_to_frame([cycle](wxWindow& frame) {
            if (auto* window = dynamic_cast<ZelvoOv*>(&frame)) apply_cycle(*window, cycle);
        });
    };
    params.on_end = [] {
        shared_ui::gui_post::post_to_frame([](wxWindow&) { change_led(consts::LED_GRAY); });
    };
    params.canceller = shared->new_canceller();
    params.message = message;
    params.app_title = consts::APP_WINDOW_TITLE();
    params.period = shared->link_times.alive_period;
    params.timeout = shared->link_times.timeout;
    // The worker gets its own copy of params, because this function returns while the poll is
    // still running.
    helpers::thread_registry::registry().start("i_alive",
                                               [params] { helpers::i_alive::i_alive(params); });
}

}  // namespace ovu
