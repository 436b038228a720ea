// The main window's pages: window tree, group boxes, splitters, sizes, the channel list and a
// picture of the Configurators page.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <functional>
#include <iostream>

#include "fakes/simple_http_server.h"
#include "main_window_fixture.h"
#include "modules/base.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;
using namespace std::chrono_literals;
using shared_ui::find_window_by_name;

// Adds nothing to the fixture; it gives these tests a suite name of their own. Each test calls
// open() itself, so whatever the window reads while it is being built has to be set up before that
// call.
class LayoutTest : public MainWindowFixture {};

// Tells whether the window is a T or something derived from T. A null pointer gives false. Because
// the parameter is a plain wxWindow pointer, is<wxPanel> can be stored as a predicate in the table
// below, and is<wxWindow> accepts whatever window was found.
template <class T>
bool is(wxWindow* w) {
    return dynamic_cast<T*>(w) != nullptr;
}

// Copies the entries in their displayed order, so comparing the result with a vector checks
// number, order and spelling at once. An empty combo gives an empty vector.
std::vector<wxString> items(wxComboBox& combo) {
    std::vector<wxString> out;
    for (unsigned i = 0; i < combo.GetCount(); ++i) out.push_back(combo.GetString(i));
    return out;
}

TEST_F(LayoutTest, WindowTreeOfThePages) {
    open();
    auto* split_h = window->splitter_horizontal;
    auto* split_v = window->splitter_vertical;
    // One expected window: the name to look it up by and two predicates. They are std::function
    // because the parent checks are lambdas of different types that carry captured values.
    struct Row {
        const char* name;
        std::function<bool(wxWindow*)> kind;
        std::function<bool(wxWindow*)> parent;
    };
    // Builds a predicate that compares the parent's name. The parent is dereferenced without a
    // test, so it suits child windows, not the top-level frame itself.
    auto named_parent = [](const char* parent) {
        return [parent](wxWindow* w) { return w->GetParent()->GetName() == parent; };
    };
    // The control must be a child of the static box itself, not a sibling drawn inside it, and the
    // box must lie on the top left pane. The type is tested first; the label and the grandparent
    // are looked at only if the parent really is a box.
    auto in_box = [](const char* label) {
        return [label](wxWindow* w) {
            return is<wxStaticBox>(w->GetParent()) && w->GetParent()->GetLabel() == label &&
                   w->GetParent()->GetParent()->GetName() == consts::PANE_CONF_TOP_LEFT;
        };
    };
    // Compares the parent by address. It serves the panes inside the two splitters, which this
    // test reaches through members of the window rather than by name.
    auto parent_is = [](wxWindow* parent) {
        return [parent](wxWindow* w) { return w->GetParent() == parent; };
    };
    const Row rows[] = {
        {consts::NOTEBOOK_MAIN, is<wxNotebook>, named_parent(consts::APP_WINDOW_NAME)},
        {consts::PANE_MONITOR, is<wxPanel>, named_parent(consts::NOTEBOOK_MAIN)},
        {consts::BTN_MONITOR, is<wxToggleButton>, named_parent(consts::PANE_MONITOR)},
        {consts::LIST_CTRL, is<wxListCtrl>, named_parent(consts::PANE_MONITOR)},
        {consts::PANE_MONITOR_PHOTO, is<wxPanel>, named_parent(consts::PANE_MONITOR)},
        {consts::PANE_MONITOR_SCHEMATIC, is<wxPanel>, named_parent(consts::PANE_MONITOR)},
        {consts::PANE_CONF_TOP, is<wxPanel>, parent_is(split_h)},
        {consts::PANE_CONF_TOP_LEFT, is<wxPanel>, parent_is(split_v)},
        {consts::PANE_CONF_TOP_RIGHT, is<wxPanel>, parent_is(split_v)},
        {consts::PANE_CONF_BOTTOM, is<wxPanel>, parent_is(split_h)},
        {consts::CANVAS, is<wxWindow>, named_parent(consts::PANE_CONF_TOP_RIGHT)},
        {consts::X_MODULES, is<wxNotebook>, named_parent(consts::PANE_CONF_BOTTOM)},
        {"status", is<wxPanel>, named_parent(consts::NOTEBOOK_MAIN)},
        {consts::LIST_CTRL_ZLVSTAT, is<wxListCtrl>, named_parent("status")},
        {consts::MAIN_SITES, is<wxTextCtrl>, in_box("Global")},
        {consts::MAIN_UPDATE, is<wxTextCtrl>, in_box("Global")},
        {consts::MAIN_CHANNEL, is<wxComboBox>, in_box("Global")},
        {consts::MAIN_LOG_LEVELS, is<wxCheckBox>, in_box("Global")},
        {consts::MAIN_NEW_TYPE, is<wxComboBox>, in_box("New")},
        {consts::MAIN_ADD, is<wxComboBox>, in_box("Current module")},
        {consts::MAIN_REMOVE, is<wxComboBox>, in_box("Current module")},
        {consts::MAIN_LOG_LEVEL, is<wxComboBox>, in_box("Current module")},
    };
    for (const auto& row : rows) {
        wxWindow* w = find_window_by_name(window, row.name);
        // Stops the test here, since both predicates and the failure text below dereference the
        // window.
        ASSERT_NE(w, nullptr) << row.name;
        EXPECT_TRUE(row.kind(w)) << row.name;
        EXPECT_TRUE(row.parent(w)) << row.name << " in " << w->GetParent()->GetName();
    }
    // The splitters are nested: the main notebook holds split_h, its top pane holds split_v, and
    // that one holds the left and right panes. Together with the rows above, this fixes the whole
    // chain from the page down to the group boxes.
    EXPECT_EQ(split_h->GetParent()->GetName(), consts::NOTEBOOK_MAIN);
    EXPECT_EQ(split_v->GetParent()->GetName(), consts::PANE_CONF_TOP);
    EXPECT_EQ(window->text_ctrl_config->GetParent()->GetName(), consts::PANE_CONF_TOP_LEFT);
    for (const char* pane :
         {consts::PANE_CONF_TOP_LEFT, consts::PANE_CONF_TOP_RIGHT, consts::PANE_CONF_BOTTOM})
        EXPECT_EQ(named<wxWindow>(pane).GetBackgroundColour(), *wxWHITE) << pane;

    // Every static box lies on the top left pane.
    for (const char* label : {"Global", "New", "Current module"}) {
        bool found = false;
        // GetChildren lists direct children only, so a box that had moved into a nested panel
        // would not be found here.
        for (wxWindow* child : named<wxWindow>(consts::PANE_CONF_TOP_LEFT).GetChildren())
            if (is<wxStaticBox>(child) && child->GetLabel() == label) found = true;
        EXPECT_TRUE(found) << label;
    }

    auto& pages = named<wxNotebook>(consts::NOTEBOOK_MAIN);
    // The page count is asserted because the checks below use the indexes 0 to 2.
    ASSERT_EQ(pages.GetPageCount(), 3u);
    EXPECT_EQ(pages.GetPageText(0), "Monitoring");
    EXPECT_EQ(pages.GetPageText(1), "Configurators");
    EXPECT_EQ(pages.GetPageText(2), "Status");
    // Pages are compared by address, which proves that the notebook holds these very windows and
    // not others with the same name.
    EXPECT_EQ(pages.GetPage(0), &named<wxWindow>(consts::PANE_MONITOR));
    EXPECT_EQ(pages.GetPage(1), split_h);
    EXPECT_EQ(pages.GetPage(2), window->status_panel);
    EXPECT_EQ(pages.GetSelection(), 0);

    // A horizontal split has a horizontal sash, so its windows lie one above the other: window 1
    // is the top pane and window 2 the bottom one. In the vertical split they are left and right.
    EXPECT_EQ(split_h->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(split_v->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(split_h->GetMinimumPaneSize(), 200);
    EXPECT_EQ(split_v->GetMinimumPaneSize(), 150);
    // With gravity 0.0 the first window keeps its size when the splitter is resized, and the
    // second one, bottom or right, takes the whole change.
    EXPECT_EQ(split_h->GetSashGravity(), 0.0);
    EXPECT_EQ(split_v->GetSashGravity(), 0.0);
    EXPECT_EQ(split_h->GetWindow1(), &named<wxWindow>(consts::PANE_CONF_TOP));
    EXPECT_EQ(split_h->GetWindow2(), &named<wxWindow>(consts::PANE_CONF_BOTTOM));
    EXPECT_EQ(split_v->GetWindow1(), &named<wxWindow>(consts::PANE_CONF_TOP_LEFT));
    EXPECT_EQ(split_v->GetWindow2(), &named<wxWindow>(consts::PANE_CONF_TOP_RIGHT));
}

TEST_F(LayoutTest, GroupBoxesCaptionsToolTipsAndInitialStates) {
    open();
    // One expected control with the text of its caption and its tool tip. An empty tool tip means
    // that the control must not have one.
    struct Row {
        const char* name;
        const char* caption;
        const char* tool_tip;
    };
    const Row rows[] = {
        {consts::MAIN_SITES, "Sites location:",
         "Location where modules save their data. Should be in accordance with ZeLVO-E's file "
         "structure"},
        {consts::MAIN_UPDATE, "Update host:",
         "IP of the update server. Make sure it's correct, if you wish to receive updates."},
        {consts::MAIN_CHANNEL, "Update channel:", ""},
        {consts::MAIN_LOG_LEVELS, "Reset log levels:",
         "If checked, log levels will be set to default when uploading. This should be set after "
         "the site is correctly configured."},
        {consts::MAIN_NEW_TYPE, "Module type:", ""},
        {consts::MAIN_ADD, "Add downstream:", ""},
        {consts::MAIN_REMOVE, "Remove downstream:", ""},
        {consts::MAIN_LOG_LEVEL, "Log level:", ""},
    };
    for (const auto& row : rows) {
        auto& control = named<wxWindow>(row.name);
        // A caption is found through the control's own name with "label_" in front, so renaming a
        // control means renaming its caption as well. The temporary string lives until the end of
        // this statement, long enough for the lookup.
        auto& caption = named<wxStaticText>((std::string("label_") + row.name).c_str());
        EXPECT_EQ(caption.GetLabel(), row.caption) << row.name;
        EXPECT_EQ(caption.GetParent(), control.GetParent()) << row.name;
        EXPECT_EQ(control.GetToolTipText(), row.tool_tip) << row.name;
        EXPECT_TRUE(control.IsEnabled()) << row.name;
        // The table mixes combos with text fields and a check box; the cast picks out the combos.
        // Read-only means that the user can choose an entry but not type one.
        if (auto* combo = dynamic_cast<wxComboBox*>(&control)) {
            EXPECT_TRUE(combo->HasFlag(wxCB_READONLY)) << row.name;
        }
    }
    EXPECT_EQ(named<wxStaticText>("label_sites_path").GetParent()->GetLabel(), "Global");
    EXPECT_EQ(named<wxComboBox>(consts::MAIN_NEW_TYPE).GetParent()->GetLabel(), "New");
    EXPECT_EQ(named<wxComboBox>(consts::MAIN_LOG_LEVEL).GetParent()->GetLabel(), "Current module");

    EXPECT_EQ(named<wxTextCtrl>(consts::MAIN_SITES).GetValue(), "D:/zelvo_gviii/sites");
    EXPECT_EQ(named<wxTextCtrl>(consts::MAIN_UPDATE).GetValue(), consts::DEF_UPDATE_HOST());
    EXPECT_FALSE(named<wxCheckBox>(consts::MAIN_LOG_LEVELS).IsChecked());
    auto& types = named<wxComboBox>(consts::MAIN_NEW_TYPE);
    // The order counts as well as the names, because entry 0 is the one selected at the start.
    EXPECT_EQ(items(types), (std::vector<wxString>{"Aggregation", "Alarm", "Can", "Camera", "QTU",
                                                   "Efoy", "Hysteresis", "Output", "Papago",
                                                   "Picture", "Receive", "Status"}));
    EXPECT_EQ(types.GetSelection(), 0);
    EXPECT_EQ(types.GetValue(), "Aggregation");
    // No module has been added yet, so there is nothing to choose in either downstream list.
    for (const char* name : {consts::MAIN_ADD, consts::MAIN_REMOVE}) {
        EXPECT_EQ(named<wxComboBox>(name).GetCount(), 0u) << name;
        EXPECT_EQ(named<wxComboBox>(name).GetSelection(), wxNOT_FOUND) << name;
    }
    auto& level = named<wxComboBox>(consts::MAIN_LOG_LEVEL);
    EXPECT_EQ(items(level),
              (std::vector<wxString>{"debug", "info", "warning", "error", "critical"}));
    EXPECT_EQ(level.GetSelection(), wxNOT_FOUND);

    // Buttons: labels, enabled, in their boxes.
    std::vector<wxString> buttons;
    // The outer loop over the box names fixes the order of the collected labels: first the buttons
    // of "New", then those of "Current module". Within a box they come in child order, so
    // rearranging the buttons in the window can change the expected list.
    for (const char* box_label : {"New", "Current module"})
        for (wxWindow* child : named<wxWindow>(consts::PANE_CONF_TOP_LEFT).GetChildren())
            if (is<wxStaticBox>(child) && child->GetLabel() == box_label)
                for (wxWindow* inner : child->GetChildren())
                    if (auto* b = dynamic_cast<wxButton*>(inner)) {
                        buttons.push_back(b->GetLabel());
                        EXPECT_TRUE(b->IsEnabled());
                    }
    EXPECT_EQ(buttons, (std::vector<wxString>{"Add", "Make custom", "Delete", "Download log"}));
    auto* make_custom =
        dynamic_cast<wxButton*>(shared_ui::find_window_by_label(window, "Make custom"));
    ASSERT_NE(make_custom, nullptr);
    EXPECT_EQ(make_custom->GetParent()->GetLabel(), "New");
    EXPECT_FALSE(named<wxToggleButton>(consts::BTN_MONITOR).IsEnabled());
}

// Searches depth first and returns the first button whose label matches exactly. A child is tested
// before its own children, which is how buttons inside the group boxes are reached from the frame.
// Returns null if there is none.
wxButton* button_labelled(wxWindow* scope, const wxString& label) {
    for (wxWindow* child : scope->GetChildren()) {
        if (auto* b = dynamic_cast<wxButton*>(child); b != nullptr && b->GetLabel() == label)
            return b;
        if (auto* found = button_labelled(child, label)) return found;
    }
    return nullptr;
}

// Sends the button event straight to the control, without a mouse. As a command event it also
// travels up to the parents, so a handler bound there is reached too. It is processed before the
// function returns. The control must not be null.
void click(wxWindow* control) {
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

// Selects an entry as a user would. SetSelection changes the combo without sending an event, so
// the event is made by hand and carries the same index.
void pick(wxComboBox& combo, int index) {
    combo.SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, combo.GetId());
    event.SetEventObject(&combo);
    event.SetInt(index);
    combo.ProcessWindowEvent(event);
}

TEST_F(LayoutTest, ButtonsAndCombosCallTheirCommandsWithoutTheEvent) {
    open();
    record_commands();
    // Both downstream lists start empty, so each needs an entry before index 0 can be picked.
    named<wxComboBox>(consts::MAIN_ADD).Append("b");
    named<wxComboBox>(consts::MAIN_REMOVE).Append("c");
    click(button_labelled(window, "Add"));
    click(button_labelled(window, "Make custom"));
    click(button_labelled(window, "Delete"));
    click(button_labelled(window, "Download log"));
    pick(named<wxComboBox>(consts::MAIN_ADD), 0);
    pick(named<wxComboBox>(consts::MAIN_REMOVE), 0);
    // Index 2 is "warning" in the list of levels.
    pick(named<wxComboBox>(consts::MAIN_LOG_LEVEL), 2);
    auto& box = named<wxCheckBox>(consts::MAIN_LOG_LEVELS);
    // SetValue sends no event either. The 1 set below is what makes the event report itself as
    // checked, which the last expected entry shows.
    box.SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, box.GetId());
    toggled.SetEventObject(&box);
    toggled.SetInt(1);
    box.ProcessWindowEvent(toggled);
    // The whole record is compared, so a missing, repeated or reordered call fails. "Add" and
    // "Make custom" lead to the same command and differ in its argument. No entry has the word
    // "event" in it, unlike those of the check items in the menu test.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "on_add_module (none)", "on_add_module cus", "on_delete_module",
                         "on_download_log", "add_downstream_module", "remove_downstream_module",
                         "change_module_log_level", "use_global_log_levels checked"}));
}

// Here the commands are not replaced by recorders, so the clicks do the real work. "Add" makes
// page 0 and "Make custom" page 1, and neither may bring up a message box.
TEST_F(LayoutTest, AddAndMakeCustomButtonsMakeModulePages) {
    open();
    auto& modules = named<wxNotebook>(consts::X_MODULES);
    click(button_labelled(window, "Add"));
    click(button_labelled(window, "Make custom"));
    // Asserted because page 1 is fetched next.
    ASSERT_EQ(modules.GetPageCount(), 2u);
    auto* custom = dynamic_cast<modules::base::Base*>(modules.GetPage(1));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->class_name(), "CustomPanel");
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(LayoutTest, SizesAtStartAndWhenTheFrameGrows) {
    open();
    window->Show();
    auto& pages = named<wxNotebook>(consts::NOTEBOOK_MAIN);
    // The Configurators page is brought to the front and events are pumped before measuring, so
    // that its sizes come from a real layout.
    pages.SetSelection(1);
    pump_events(20);
    EXPECT_EQ(window->GetSize(), wxSize(900, 768));
    // The right pane keeps its 150 pixels; the canvas has the pane less the line and borders.
    EXPECT_GE(named<wxWindow>(consts::CANVAS).GetSize().x, 150 - 12);
    std::cout << "canvas " << named<wxWindow>(consts::CANVAS).GetSize().x << " x "
              << named<wxWindow>(consts::CANVAS).GetSize().y << ", modules notebook "
              << named<wxWindow>(consts::X_MODULES).GetSize().x << " x "
              << named<wxWindow>(consts::X_MODULES).GetSize().y << std::endl;
    EXPECT_GE(named<wxWindow>(consts::PANE_CONF_TOP_RIGHT).GetSize().x, 150);
    EXPECT_GE(named<wxWindow>(consts::PANE_CONF_BOTTOM).GetSize().y, 200);
    EXPECT_GE(named<wxWindow>(consts::X_MODULES).GetSize().y, 200 - 12);

    // Back to the monitoring page for the second half. Its sizes are noted before the frame grows,
    // as the checks at the end are relative to them.
    pages.SetSelection(0);
    pump_events(20);
    auto& photo = named<wxWindow>(consts::PANE_MONITOR_PHOTO);
    auto& schematic = named<wxWindow>(consts::PANE_MONITOR_SCHEMATIC);
    const wxSize photo_before = photo.GetSize();
    const int schematic_before = schematic.GetSize().x;
    EXPECT_EQ(photo_before, photo.GetBestSize());
    std::cout << "photo " << photo_before.x << ", schematic " << schematic_before << std::endl;
    // From 900 to 1200 is 300 pixels more in width. The schematic must take all 300 and the photo
    // none, which is why the final checks compare with the old width plus 300 and the old photo
    // size.
    window->SetSize(wxSize(1200, 900));
    // The display server applies the new size in its own time.
    for (int i = 0; i < 100 && schematic.GetSize().x == schematic_before; ++i) {
        // Up to 100 rounds with a pause of 20 ms, so about two seconds of waiting at most plus the
        // time for events. The loop ends as soon as the schematic's width changes.
        pump_events(2);
        wxMilliSleep(20);
    }
    std::cout << "after: frame " << window->GetSize().x << ", photo " << photo.GetSize().x
              << ", schematic " << schematic.GetSize().x << std::endl;
    // Forces a layout at the new frame size, so the checks do not depend on how far the resize
    // events have got.
    window->Layout();
    pump_events(5);
    EXPECT_EQ(photo.GetSize(), photo_before);
    EXPECT_EQ(schematic.GetSize().x, schematic_before + 300);
    // The frame also gained 132 pixels in height; the button must keep its natural height and not
    // stretch.
    EXPECT_EQ(named<wxWindow>(consts::BTN_MONITOR).GetSize().y,
              named<wxWindow>(consts::BTN_MONITOR).GetBestSize().y);
}

TEST_F(LayoutTest, PictureOfTheConfiguratorsPage) {
    open();
    window->Show();
    named<wxNotebook>(consts::NOTEBOOK_MAIN).SetSelection(1);
    // The picture is copied from the screen, so the window must really have been drawn there. Ten
    // rounds of events and pauses give it at least 200 ms.
    for (int i = 0; i < 10; ++i) {
        pump_events(5);
        wxMilliSleep(20);
    }
    window->Update();
    const wxRect rect = window->GetScreenRect();
    wxBitmap picture(rect.width, rect.height);
    {
        // The inner block ends the life of the memory DC before the bitmap is saved; until then
        // the bitmap is still selected into it.
        wxMemoryDC memory(picture);
        wxScreenDC screen;
        // Copies from the window's place on the screen to the origin of the bitmap, so picture
        // coordinates count from the window's top left corner.
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const auto folder = build_dir() / "test_output";
    std::filesystem::create_directories(folder);
    const auto file = folder / "main_window_configurators.png";
    ASSERT_TRUE(picture.SaveFile(shared_ui::to_wx(file.string()), wxBITMAP_TYPE_PNG));
    // The LED's corner of the status bar, eight times enlarged, to see whether it is clipped.
    const wxRect led_field = [&] {
        // GetFieldRect fills in a rectangle passed by reference; doing it inside a lambda called
        // at once lets led_field be const.
        wxRect r;
        window->GetStatusBar()->GetFieldRect(0, r);
        return r;
    }();
    // Screen position of the status bar less that of the window gives its place in the picture.
    // With the window at 100,50 and the bar at 100,780 that is 0,730.
    const wxPoint bar = window->GetStatusBar()->GetScreenPosition() - rect.GetPosition();
    wxImage corner = picture.ConvertToImage().GetSubImage(
        wxRect(bar.x, bar.y, led_field.GetRight() + 8, window->GetStatusBar()->GetSize().y));
    // The cut reaches 8 pixels past the right edge of field 0. A field at x 2 with width 20 has
    // its right edge at 21, so 29 pixels are cut out and become 232 here.
    corner.Rescale(corner.GetWidth() * 8, corner.GetHeight() * 8, wxIMAGE_QUALITY_NORMAL);
    corner.SaveFile(shared_ui::to_wx((folder / "status_bar_led.png").string()), wxBITMAP_TYPE_PNG);
    std::cout
        << "LED field " << led_field.x << "," << led_field.y << " " << led_field.width << "x"
        << led_field.height << "; LED window "
        << shared_ui::require_window<wxWindow>(window->GetStatusBar(), consts::LED).GetRect().x
        << std::endl;
    // This proves only that a file with some content was written; how the page looks is for a
    // person to judge.
    EXPECT_TRUE(std::filesystem::file_size(file) > 0);
}

// ------------------------------------------------------------------ channel list

class ChannelListTest : public MainWindowFixture {
  protected:
    // Looked up on each call rather than kept, because the tests below open and destroy several
    // windows in turn.
    wxComboBox& channel() { return named<wxComboBox>(consts::MAIN_CHANNEL); }
    // The port number is read before the server object is destroyed on return, so the caller gets
    // the port of a server that no longer exists.
    int closed_port() {
        SimpleHttpServer gone;
        return gone.port();
    }
    // The full text of the box for a given base address. It is compared as a whole, so a change of
    // wording in the program has to be repeated here.
    std::string box_text(const std::string& base) {
        return "Could not connect to " + base +
               " to get the list of available ZeLVO-I update channels! Using fallback options. "
               "Make sure you're connected to the internet and restart the application.";
    }
};

TEST_F(ChannelListTest, AnswersOfTheServer) {
    using Names = std::vector<wxString>;
    const Names fallback{"stable", "si", "testing"};
    // One answer of the server and what the window makes of it. An empty selected value means that
    // no entry is selected.
    struct Case {
        const char* what;
        SimpleHttpServer::Answer answer;
        Names choices;
        wxString selected;
        int warnings;
    };
    // A list of strings with status 200 is taken as it is, even if empty, and "stable" is selected
    // only if it is in the list. Another status, text that is not JSON, a list of numbers or an
    // answer that stalls gives the fallback list and one warning.
    const Case cases[] = {
        {"testing and stable",
         {200, R"(["testing","stable"])"},
         {"testing", "stable"},
         "stable",
         0},
        {"no stable", {200, R"(["a","b"])"}, {"a", "b"}, "", 0},
        {"empty", {200, "[]"}, {}, "", 0},
        {"status 500", {500, R"(["x"])"}, fallback, "stable", 1},
        {"not JSON", {200, "<html>"}, fallback, "stable", 1},
        {"numbers", {200, "[1,2]"}, fallback, "stable", 1},
        {"stalled", SimpleHttpServer::Answer::stalled(), fallback, "stable", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = std::chrono::steady_clock::now();
        // A fresh server for each case, so that its list of requests holds this case's request
        // alone.
        SimpleHttpServer server;
        server.set("/ch.php", c.answer);
        // Must be set before open(), which is when the list is asked for. The messages and the log
        // are emptied below for the same reason, or the counts would include the case before.
        ovu::channel_list::source().base_url = server.base_url();
        dialogs->messages.clear();
        capture->clear();
        open();
        EXPECT_EQ(items(channel()), c.choices);
        EXPECT_EQ(channel().GetValue(), c.selected);
        // Both sides are truth values: there must be no selection exactly when the expected value
        // is empty.
        EXPECT_EQ(channel().GetSelection() == wxNOT_FOUND, c.selected.empty());
        // The server was reached in these cases, so even a bad answer is only logged; the box is
        // kept for a failed connection.
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_EQ(count_logged(vorpel_helpers::log::WARNING), c.warnings);
        EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /ch.php?sw=zelvo-i"});
        // Destroying a top-level window is put off until events are handled, so pumping them lets
        // the old window go before the next one opens.
        window->Destroy();
        pump_events();
        // Dividing a duration by 1ms gives a plain number. The time is printed to show how long a
        // case such as the stalled one holds up the start.
        std::cout << c.what << ": " << (std::chrono::steady_clock::now() - started) / 1ms << " ms"
                  << std::endl;
    }
}

TEST_F(ChannelListTest, ServerThatCannotBeReachedIsShownInABox) {
    // Has to live through the loop, since the second address needs a server that accepts the
    // connection and then fails the TLS handshake.
    SimpleHttpServer plain;
    const std::string bases[] = {
        "http://127.0.0.1:" + std::to_string(closed_port()),
        "https://127.0.0.1:" + std::to_string(plain.port()),  // TLS to a plain server fails
    };
    for (const auto& base : bases) {
        SCOPED_TRACE(base);
        ovu::channel_list::source().base_url = base;
        dialogs->messages.clear();
        open();
        // Asserted because the first message is read next.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, "Connection Error");
        EXPECT_EQ(dialogs->messages[0].message, box_text(base));
        // Tests a single bit, so other style flags such as buttons may be set as well.
        EXPECT_TRUE(dialogs->messages[0].style & wxICON_ERROR);
        EXPECT_EQ(items(channel()), (std::vector<wxString>{"stable", "si", "testing"}));
        EXPECT_EQ(channel().GetValue(), "stable");
        window->Destroy();
        pump_events();
    }
}

// No address is set before open(). The window must then fall back to the built-in list without
// showing a box, and say so in the log.
TEST_F(ChannelListTest, NoUpdateHostAsksNothing) {
    open();
    EXPECT_TRUE(dialogs->messages.empty());
    // logged() gives the position of the record, so 0 or more means found; -1 would mean that the
    // text was not logged.
    EXPECT_GE(logged("No update host is set; the list of update channels is not asked for."), 0);
    EXPECT_EQ(items(channel()), (std::vector<wxString>{"stable", "si", "testing"}));
    EXPECT_EQ(channel().GetValue(), "stable");
}

}  // namespace
