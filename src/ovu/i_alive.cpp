// The window's side of the alive poll.
#include "ovu/i_alive.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sound.h>
#include <wx/statbmp.h>
#include <wx/tglbtn.h>

#include <map>
#include <mutex>

#include "helpers/communication.h"
#include "helpers/consts.h"
#include "helpers/i_alive.h"
#include "helpers/thread_registry.h"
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

constexpr char MAKE_CUSTOM[] = "Make custom";

LedLoader& led_loader() {
    static LedLoader loader;
    return loader;
}

std::function<void()>& connected_sound() {
    static std::function<void()> sound;
    return sound;
}

// The alive logger once a poll has set it up; the main log before that.
log::Logger& link_log() {
    auto& alive = log::get_logger(consts::LOG_ALIVE);
    return alive.handlers().empty() ? log::get_logger() : alive;
}

// The first descendant of `scope` whose label is `label` (the button has no name of its own).
wxWindow* find_by_label(wxWindow* scope, const wxString& label) {
    for (wxWindow* child : scope->GetChildren()) {
        if (child->GetLabel() == label && dynamic_cast<wxButton*>(child) != nullptr) return child;
        if (wxWindow* found = find_by_label(child, label)) return found;
    }
    return nullptr;
}

wxBitmap load_led(const std::string& state) {
    static std::mutex mutex;
    static std::map<std::string, wxBitmap> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(state); it != cache.end()) return it->second;
    wxBitmap bitmap;
    for (const auto& [name, file] : consts::LEDS()) {
        if (name != state) continue;
        wxLogNull quiet;  // a missing image leaves the LED empty
        wxImage image(to_wx(file.string()), wxBITMAP_TYPE_ANY);
        constexpr int side = consts::LED_SIZE - 3;
        if (image.IsOk() && (image.GetWidth() > side || image.GetHeight() > side))
            image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
        if (image.IsOk()) bitmap = wxBitmap(image);
    }
    cache[state] = bitmap;
    return bitmap;
}

// What the window shows of one poll cycle, on the GUI thread, in the cycle's order: title and
// button, then set_i_alive (sound and toggle, flag, LED).
void apply_cycle(ZelvoOv& ovu, const helpers::i_alive::Cycle& cycle) {
    if (cycle.parsed) {
        ovu.SetTitle(to_wx(cycle.title));
        wxWindow* button = find_by_label(&ovu, MAKE_CUSTOM);
        if (button == nullptr) {
            log::get_logger(consts::LOG_ALIVE)
                .error("Stopping ... The button \"Make custom\" does not exist.");
            set_i_alive(ovu, false);
            return;
        }
        button->Enable(cycle.form != 4);
    }
    set_i_alive(ovu, cycle.alive);
}

void set_up_alive_log() {
    log::InitOptions options;
    options.no_date = true;
    options.exist_ok = true;
    log::init_logger(consts::LOG_ALIVE, options);
}

}  // namespace

void set_led_loader(LedLoader loader) { led_loader() = std::move(loader); }

wxBitmap led_bitmap(const std::string& state) {
    return led_loader() ? led_loader()(state) : load_led(state);
}

void set_connected_sound(std::function<void()> sound) { connected_sound() = std::move(sound); }

void play_connected() {
    if (connected_sound()) {
        connected_sound()();
        return;
    }
    wxLogNull quiet;  // no sound output: nothing to report
    wxSound sound(to_wx(consts::SOUND_CONNECTED().string()));
    if (sound.IsOk()) sound.Play(wxSOUND_ASYNC);
}

void change_led(const std::string& led_type) {
    wxWindow* frame = shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME);
    auto* led =
        frame == nullptr ? nullptr : shared_ui::find_typed<wxStaticBitmap>(frame, consts::LED);
    if (led == nullptr) {
        link_log().debug("Could not change led, because it does not exist");
        return;
    }
    if (led->IsBeingDeleted() || frame->IsBeingDeleted()) {
        link_log().debug("Could not change led, because the main program is closing.");
        return;
    }
    led->SetBitmap(led_bitmap(led_type));
}

void set_i_alive(ZelvoOv& ovu, bool status) {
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

void start_i_alive(ZelvoOv& ovu) {
    set_up_alive_log();
    change_led(consts::LED_GRAY);
    ovu.shared->alive = false;
    const std::string message =
        helpers::communication::form_message({}, helpers::communication::CMD_ALIVE);
    const std::string ip = ovu.shared->status_dict().ip;
    // One poll per address: entering the address again keeps the poll that serves it.
    if (!ovu.shared->claim_poll(ip)) return;

    helpers::i_alive::PollParams params;
    const std::shared_ptr<SharedState> shared = ovu.shared;
    params.ip = ip;
    params.endpoint = [shared] {
        const StatusDict status = shared->status_dict();
        return helpers::communication::Endpoint{status.ip, status.communication};
    };
    params.keep_going = [shared, ip] { return shared->poll_continues(ip); };
    params.take_resetting = [shared] { return shared->resetting.exchange(false); };
    params.wait = [shared](std::chrono::milliseconds period) {
        return shared->wait_for_stop(period);
    };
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
    helpers::thread_registry::registry().start("i_alive",
                                               [params] { helpers::i_alive::i_alive(params); });
}

}  // namespace ovu
