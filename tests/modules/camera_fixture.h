/*
 * Runs camera and picture pages in a window derived from the program's main window, with its own
 * conf text and image folder. SetUp prepares the files and globals, then opens the window and
 * finds its modules notebook, to which add_page adds pages. Some helpers act as the user: they set
 * a control and send the event that wxWidgets does not raise for a change made in code. The others
 * read the outcome back from tabs, colours, the conf file or the XML that a page writes.
 */
#pragma once
// Camera and picture pages on the real main window's modules notebook, made as the notebook
// makes them: construct, set_ancestor, label, add the tab, then the test calls init.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <fstream>
#include <string>
#include <type_traits>

#include "config.h"
#include "helpers/conf.h"
#include "helpers/consts.h"
#include "modules/base_test_page.h"
#include "modules/camera.h"
#include "modules/camera_lane.h"
#include "modules/graph_host.h"
#include "modules/picture.h"
#include "ovu/ovu_fixture.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "vehicle_schema/model.h"
#include "vorpel_helpers/xml.h"

namespace camera_test {

namespace consts = helpers::consts;
namespace xml = vorpel_helpers::xml;
namespace toml = vorpel_helpers::toml;
using modules::camera::CameraPanel;
using modules::camera_lane::CameraLanePanel;
using modules::picture::PicturePanel;
using shared_ui::from_wx;
using shared_ui::to_wx;

// The graph host's interface, unless the main window already is one.
struct NoGraphHost {};
using GraphHostBase =
    std::conditional_t<std::is_base_of_v<modules::graph_host::GraphHost, ovu::ZelvoOv>, NoGraphHost,
                       modules::graph_host::GraphHost>;

// The main window, counting the redraws of its module graph.
class GraphWindow : public ovu::ZelvoOv, public GraphHostBase {
  public:
    using ZelvoOv::ZelvoOv;
    // Counts instead of drawing. The conditional base leaves exactly one GraphHost in the class
    // whether or not ZelvoOv already derives from it; a second one would make conversions to
    // GraphHost ambiguous.
    void draw_modules() override { ++draws; }
    int draws = 0;
};

// Builds on StartupFixture, whose SetUp has to run first and whose TearDown runs last.
class CameraFixture : public ovu_test::StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The version is a global that a test may change, so it is set here and put back in
        // TearDown.
        config::zelvo_i_version = 4;
        // The conf file is written before the window is created, so it is in place for whatever
        // the window or a page reads at its start.
        write_conf(ovu_test::ovu_conf(""));
        vehicle_schema::set_images_path(ovu_test::build_dir() / "vehicle_schema" / "res" /
                                        "sprites");
        window = new GraphWindow(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        modules = &shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    }
    // Undoes the changes to globals first, so no later test inherits the image folder or the
    // version.
    void TearDown() override {
        vehicle_schema::set_images_path({});
        config::zelvo_i_version = 4;
        StartupFixture::TearDown();
    }

    // The temporary stream replaces the old content and closes at the end of the statement, so the
    // text is on disk when this returns.
    void write_conf(const std::string& text) const { std::ofstream(conf()) << text; }
    // Reads the whole file with its line ends; a file that cannot be opened gives an empty string.
    std::string conf_text() const {
        std::ifstream in(conf());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The Cameras section of ovu.conf now.
    helpers::conf::Table cameras() const {
        return helpers::conf::read_conf().section("Cameras").items();
    }

    template <class Page = CameraPanel>
    Page* add_page(const std::string& name, const std::string& label = "") {
        // The notebook deletes the page with its tab, so tests must not delete it.
        auto* page = new Page(modules, name);
        page->set_ancestor(window);
        shared_ui::tab_labels::add_page(*modules, *page, to_wx(label.empty() ? name : label), false,
                                        consts::TAB_GREEN);
        return page;
    }

  public:
    template <class T = wxWindow>
    static T* control(wxWindow* page, const std::string& name) {
        return &shared_ui::require_window<T>(page, name);
    }

  protected:
    static std::string text(wxWindow* page, const std::string& name) {
        // wxTextEntryBase is shared by text fields and combo boxes, so one reader serves both.
        return from_wx(control<wxTextEntryBase>(page, name)->GetValue());
    }
    static void type_text(wxWindow* page, const std::string& name, const std::string& value) {
        control<wxTextCtrl>(page, name)->SetValue(to_wx(value));  // raises the text event
    }
    // The user picks `type` in the camera type combo box (typed when it is no item).
    static void choose_type(CameraPanel* page, const std::string& type) {
        auto* combo = control<wxComboBox>(page, consts::X_CAM_TYPE);
        // The comparison respects case. A type missing from the list is appended, so the selection
        // below finds an index for it.
        if (combo->FindString(to_wx(type), true) == wxNOT_FOUND) combo->Append(to_wx(type));
        combo->SetSelection(combo->FindString(to_wx(type), true));
        // SetSelection raises no event, so the handler runs only because this one is sent. It
        // carries the chosen index, as a real pick does.
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        event.SetInt(combo->GetSelection());
        combo->GetEventHandler()->ProcessEvent(event);
    }
    // Ticks or unticks a lane box as a click does.
    static void click_lane(CameraPanel* page, int lane, bool on) {
        // An unknown lane makes at() throw. The box gets its new state before the event, so a
        // handler that reads the box instead of the event sees the same value.
        wxCheckBox* box = page->lane_checkboxes.at(lane);
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    static std::vector<std::string> lane_tabs(wxWindow* page) {
        auto* notebook = control<wxNotebook>(page, consts::LANE_MODULES);
        std::vector<std::string> tabs;
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            tabs.push_back(from_wx(notebook->GetPageText(i)));
        return tabs;
    }
    static CameraLanePanel* lane_panel(CameraPanel* page, int lane) {
        // Lane panels are named after page and lane, so lane 2 of "cam1" is "cam1_2". Searching
        // below this page's lane notebook keeps panels of other pages out.
        return &shared_ui::require_window<CameraLanePanel>(
            control<wxWindow>(page, consts::LANE_MODULES), page->name + "_" + std::to_string(lane));
    }
    static std::string lane_offsets(CameraPanel* page, int lane) {
        wxWindow* panel = lane_panel(page, lane);
        // A lane panel has its offsets in one of two fields. find_typed gives null when the first
        // is absent, and then the plain offset field is required.
        auto* box = shared_ui::find_typed<wxTextCtrl>(panel, consts::X0_CAM_FOCUS_V4);
        if (box == nullptr) box = control<wxTextCtrl>(panel, consts::X0_OFFSET);
        return from_wx(box->GetValue());
    }
    static bool shown(wxWindow* page, const std::string& name) {
        // IsShown reports the control's own flag, so a shown control within a hidden parent still
        // counts as shown.
        return control(page, name)->IsShown();
    }
    static bool enabled(wxWindow* page, const std::string& name) {
        // Unlike IsShown, IsEnabled takes the parents into account, so a control in a disabled box
        // counts as disabled.
        return control(page, name)->IsEnabled();
    }
    static bool is_red(wxWindow* page, const std::string& name) {
        return control(page, name)->GetBackgroundColour() == *wxRED;
    }
    static bool is_grey(wxWindow* page, const std::string& name) {
        // Matches this exact grey only; a theme's own grey for disabled fields does not count.
        return control(page, name)->GetBackgroundColour() == wxColour(200, 200, 200);
    }

    // The page's children of a module element, as text.
    static std::string xml_of(modules::base::Base* page) {
        // The page writes into a module element that already holds its name, and children tagged
        // name are left out of the result. What remains is joined in document order, so tests that
        // compare it depend on the order of writing.
        xml::ElementTree tree("module");
        tree.root().append("name", page->name);
        page->to_xml(tree.root());
        std::string all;
        for (const xml::Element& child : tree.root().children())
            if (child.tag() != "name") all += child.to_string();
        return all;
    }
    static xml::ElementTree parse(const std::string& text) {
        return xml::ElementTree::parse_text(text);
    }
    static toml::Table table_of(const std::string& text) { return toml::Table(toml::parse(text)); }

    // Both pointers are set anew by each SetUp and own nothing; modules is a child of window and
    // ends with it.
    GraphWindow* window = nullptr;
    wxNotebook* modules = nullptr;
};

}  // namespace camera_test
