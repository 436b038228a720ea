/*
 * Builds a small page from the Base builders and hosts it in a bare frame, so Base can be tested
 * without the real main window. PageFixture makes the frame and the modules notebook; add_page
 * then constructs a page, sets its ancestor and adds its tab, and leaves init to the test. A page
 * with lanes holds a second notebook, where Base opens a LanePanel for each lane through
 * lane_panel_class. Controls are found by window name, and that same name is the key in defaults
 * and in init data. CapturedLog listens on a page's logger while a test runs.
 */
#pragma once
// A small module page built only from the builders, its lane panel, and a main-window stand-in
// with the modules notebook, shared by the Base tests.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <memory>
#include <sstream>
#include <string>

#include "helpers/consts.h"
#include "modules/base.h"
#include "shared_ui/find_window.h"
#include "shared_ui/notebook.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "support/gui_test.h"
#include "support/test_paths.h"
#include "vorpel_helpers/log.h"

namespace base_test {

namespace ui = shared_ui::ui_methods;
namespace consts = helpers::consts;
using modules::base::Base;
using modules::base::Keys;
using modules::base::TOMLTable;
using shared_ui::from_wx;

// A lane panel with a single field, enough to show which data, flags and defaults reach a lane.
class LanePanel : public Base {
  public:
    LanePanel(wxWindow* parent, const std::string& module_name) : Base(module_name) {
        create_window(parent);
        auto* box = ui::make_static_box(this, "Lane");
        ui::add_sizers(box, {ui::make_text_ctrl(this, box, "Offsets:", "offset",
                                                handler(&Base::on_list_box))});
        auto* main = new wxBoxSizer(wxVERTICAL);
        ui::add_group_boxes(main, {box});
        SetSizer(main);
        // Shown when the lane opens without data, as it does from a check box.
        defaults = {{"offset", "0"}};
    }
    // Notes the argument before handing it on, so a test can count the calls and tell a lane
    // opened without data from one opened with a table.
    void init_lane(const std::optional<TOMLTable>& ctrl_data) override {
        init_calls.push_back(ctrl_data);
        Base::init_lane(ctrl_data);
    }
    std::vector<std::optional<TOMLTable>> init_calls;
};

// A page that covers each validator and the main kinds of control. Without lanes it has no lane
// notebook, no check boxes and no lane_panel_class.
class TestPage : public Base {
  public:
    TestPage(wxWindow* notebook, const std::string& module_name, bool with_lanes = true)
        : Base(module_name) {
        // Base receives only the name in its constructor. The window has to be created here,
        // before any control can name it as parent.
        create_window(notebook);
        auto* conn = ui::make_static_box(this, "Connection", "conn");
        // Gateway uses the same validator as Host, but passes true, which lets the empty text
        // through.
        ui::add_sizers(
            conn,
            {
                ui::make_text_ctrl(this, conn, "Host:", consts::X0_HOST, handler(&Base::on_ip_box)),
                ui::make_text_ctrl(this, conn, "Port:", consts::X0_PORT,
                                   handler(&Base::on_port_box)),
                ui::make_text_ctrl(this, conn, "Gateway:", "gateway",
                                   [this](wxCommandEvent& e) { on_ip_box(e, true); }),
                ui::make_text_ctrl(this, conn, "Password", consts::X0_PASSWORD,
                                   handler(&Base::on_str_box)),
            });
        auto* settings = ui::make_static_box(this, "Settings");
        // The Type box has no handler, so a change there runs no validator.
        ui::add_sizers(
            settings,
            {
                ui::make_combo_box(this, settings, "Mode:", "mode", handler(&Base::on_combo_box),
                                   {.choices = {"a", "b", "c", "d"}}),
                ui::make_combo_box(this, settings, "Type:", consts::X0_TYP, {},
                                   {.choices = {"arh", "vorpel", "zelvo"}, .style = 0}),
                ui::make_check_box(this, settings, "Save:", "save", handler(&Base::on_check_box)),
                ui::make_time_picker(this, settings, "Start:", "start"),
                ui::make_text_ctrl(this, settings, "Count:", "count", handler(&Base::on_int_box)),
                ui::make_text_ctrl(this, settings, "Ratio:", "ratio", handler(&Base::on_float_box)),
                ui::make_text_ctrl(this, settings, "Offsets:", "offsets",
                                   handler(&Base::on_list_box)),
            });
        auto* main = new wxBoxSizer(wxVERTICAL);
        ui::add_group_boxes(main, {conn, settings});
        // A control outside the boxes is read but never written.
        new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                       "outside");
        // The nested notebook is a child of the static box, like the other controls, and its name
        // is the one that add_lane_tab is given to find it.
        if (with_lanes) {
            auto* lanes = ui::make_static_box(this, "Lanes", consts::X0_LANES);
            lane_boxes = ui::make_checkbox_row(this, lanes, 0, 3);
            auto* notebook =
                new shared_ui::Notebook(lanes->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                        wxDefaultSize, 0, consts::LANE_MODULES);
            lanes->Add(notebook, ui::sizer_flags_fill);
            main->Add(lanes, ui::sizer_flags_border_10);
            lane_panel_class = lane_panel<LanePanel>();
        }
        SetSizer(main);
        // The values mix types on purpose: the port is a number, while the password is a string
        // and so keeps its leading zero. The last key has no control on the page, so defaults may
        // hold entries that no window shows.
        defaults = {{consts::X0_HOST, "127.0.0.1"},
                    {consts::X0_PORT, 9092},
                    {consts::X0_PASSWORD, "0123"},
                    {"save", "1"},
                    {"no_control", 5}};
    }
    // Keyed by lane number, 0 to 3, and empty on a page without lanes.
    std::map<int, wxCheckBox*> lane_boxes;
    // The protected overrides below return these sets. A test fills one before the call that
    // consults it to change how the page treats those keys.
    Keys ignored_on_init;
    Keys alt_xml, alt_toml;
    Keys texts;

  protected:
    Keys init_ignored_tags() const override { return ignored_on_init; }
    Keys xml_alt_behaviour() const override { return alt_xml; }
    Keys toml_alt_behaviour() const override { return alt_toml; }
    Keys text_keys() const override { return texts; }
};

// The main window's share: a frame holding the modules notebook with its tab squares.
class PageFixture : public ::testing::Test {
  protected:
    // May run twice in one test. The second run overwrites both pointers, so the caller must keep
    // and destroy the first frame itself.
    void SetUp() override {
        consts::init(ovu_test::build_dir());
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE, consts::APP_WINDOW_NAME);
        modules = new shared_ui::Notebook(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                          consts::X_MODULES);
        // The order fixes the image indexes, green 0, yellow 1 and red 2, and the tabs refer to
        // their squares by index.
        auto* squares = new wxImageList(16, 16);
        for (const wxColour& c : {*wxGREEN, *wxYELLOW, *wxRED}) {
            wxImage image(16, 16);
            image.SetRGB(wxRect(0, 0, 16, 16), c.Red(), c.Green(), c.Blue());
            squares->Add(wxBitmap(image));
        }
        // Assign, unlike Set, hands the list to the notebook, which deletes it.
        modules->AssignImageList(squares);
    }
    // Destroying a frame is deferred until events are handled. Pumping them here ends the window
    // and its pages before the next test starts.
    void TearDown() override {
        frame->Destroy();
        ovu_test::pump_events();
    }
    // Created, labelled and added as the main window does before calling init.
    template <class Page = TestPage>
    Page* add_page(const std::string& name, const std::string& label = "", bool lanes = true) {
        // The notebook owns the page once the tab is added, so the returned pointer is good only
        // until the tab or the frame goes.
        auto* page = new Page(modules, name, lanes);
        page->set_ancestor(frame);
        // Without a label the tab shows the module name.
        shared_ui::tab_labels::add_page(*modules, *page,
                                        shared_ui::to_wx(label.empty() ? name : label), false,
                                        consts::TAB_GREEN);
        return page;
    }
    template <class T = wxWindow>
    T* control(wxWindow* page, const std::string& name) {
        return &shared_ui::require_window<T>(page, name);
    }
    static bool is_red(wxWindow* w) { return w->GetBackgroundColour() == *wxRED; }
    static bool is_white(wxWindow* w) { return w->GetBackgroundColour() == *wxWHITE; }

    wxFrame* frame = nullptr;
    wxNotebook* modules = nullptr;
};

// Collects the lines a logger writes while it lives.
class CapturedLog {
  public:
    // The handler writes into stream_, which has to exist first. Members are initialised in the
    // order of their declaration, so stream_ must stay declared above handler_.
    explicit CapturedLog(vorpel_helpers::log::Logger& logger)
        : logger_(logger),
          handler_(std::make_shared<vorpel_helpers::log::ConsoleHandler>(stream_)) {
        // Lines carry only level and message, such as "CRITICAL hello", so tests need not match
        // times or source positions.
        handler_->set_format("%(levelname)s %(message)s", "%H");
        // The old level is read before it is lowered to DEBUG, or the destructor would have
        // nothing to restore.
        previous_level_ = logger_.level();
        logger_.set_level(vorpel_helpers::log::DEBUG);
        logger_.add_handler(handler_);
    }
    // The logger lives on after this object, so the handler must come off before the stream it
    // writes to is gone. The logger must still exist at this point.
    ~CapturedLog() {
        logger_.remove_handler(handler_);
        logger_.set_level(previous_level_);
    }
    std::string text() const { return stream_.str(); }

  private:
    vorpel_helpers::log::Logger& logger_;
    std::ostringstream stream_;
    std::shared_ptr<vorpel_helpers::log::Handler> handler_;
    int previous_level_;
};

}  // namespace base_test
