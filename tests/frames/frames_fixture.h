#pragma once
// A real main window in a temporary program folder, with scripted dialogs, for the small
// windows that the Options and Advanced menus open.
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>

#include <functional>
#include <string>

#include "helpers/conf.h"
#include "ovu/i_alive.h"
#include "ovu/ovu_fixture.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace frames_test {

using namespace ovu_test;

class FramesFixture : public StartupFixture {
  protected:
    // The dialogs name service addresses of real sites: a poll they ask for is only logged,
    // never started.
    void SetUp() override {
        StartupFixture::SetUp();
        ovu::set_poll_starter([](ovu::ZelvoOv& w) {
            vorpel_helpers::log::get_logger().info("Alive poll requested for " +
                                                   w.shared->status_dict().ip);
        });
    }
    void TearDown() override {
        ovu::set_poll_starter({});
        StartupFixture::TearDown();
    }

    // Builds the main window on `ovu_text` as ovu.conf; systems.conf holds the defaults unless
    // the test wrote its own.
    ovu::ZelvoOv& open(const std::string& ovu_text = ovu_conf("")) {
        write_file(conf(), ovu_text);
        if (!std::filesystem::exists(systems())) helpers::conf::reset_systems_conf(systems());
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", helpers::consts::APP_WINDOW_NAME);
        capture->clear();
        return *window;
    }

    std::string field(int number) const {
        return shared_ui::from_wx(window->GetStatusBar()->GetStatusText(number));
    }
    void set_field(int number, const std::string& text) {
        window->GetStatusBar()->SetStatusText(shared_ui::to_wx(text), number);
    }
    wxListCtrl& vehicle_list() {
        return shared_ui::require_window<wxListCtrl>(window, helpers::consts::LIST_CTRL);
    }
    // Puts one vehicle row into the list, so a test can see whether the list was cleared.
    void add_vehicle_row() {
        auto& list = vehicle_list();
        if (list.GetColumnCount() == 0) list.InsertColumn(0, "c");
        auto& rows = dynamic_cast<ovu::VehicleList&>(list);
        rows.insert_top("vehicle");
        rows.set_cell(0, 0, "vehicle");
        rows.publish(1, std::nullopt);
    }

    // A modal action that types `text` into a text entry dialog and presses OK; `shown` gets
    // the text the dialog started with.
    static std::function<int(wxDialog&)> type_ok(const std::string& text,
                                                 std::string* shown = nullptr) {
        return [text, shown](wxDialog& dialog) {
            auto& entry = dynamic_cast<wxTextEntryDialog&>(dialog);
            if (shown != nullptr) *shown = shared_ui::from_wx(entry.GetValue());
            entry.SetValue(shared_ui::to_wx(text));
            return wxID_OK;
        };
    }

    static void click(wxButton& button) {
        wxCommandEvent event(wxEVT_BUTTON, button.GetId());
        event.SetEventObject(&button);
        button.GetEventHandler()->ProcessEvent(event);
    }

    int logged_at(int level, const std::string& message) const {
        const auto records = capture->records();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].level == level && records[i].message == message)
                return static_cast<int>(i);
        return -1;
    }

    ovu::ZelvoOv* window = nullptr;
};

}  // namespace frames_test
