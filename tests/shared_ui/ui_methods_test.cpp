/*
 * Checks the helpers that build a page's form: caption and control rows, group boxes, button rows,
 * grids, menu items and message dialogs. The tests build them on a bare frame and read back names,
 * parents, sizes, values and the effect of events. Builders mostly return sizers that nobody owns
 * yet, so a test hands each row to a group box through placed or add_sizers. The fixture's own box
 * follows the same rule: a test that puts it in the page's sizer clears the pointer, and otherwise
 * TearDown deletes it. Events are sent straight to the controls, so no real input is needed.
 */
#include "shared_ui/ui_methods.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/valnum.h>

#include <memory>
#include <utility>

#include "shared_ui/find_window.h"
#include "support/gui_test.h"
#include "support/shown_text.h"

namespace ui = shared_ui::ui_methods;
using shared_ui::find_window_by_name;

namespace {

// A page that handles its own lane check boxes, as module pages do.
class OwnerPanel : public wxPanel, public ui::LanesCheckboxOwner {
  public:
    explicit OwnerPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}
    // Records the name of the clicked check box. The event object is used unchecked, so a
    // simulated click has to set it, as click does.
    void on_lanes_checkbox(wxCommandEvent& event) override {
        lanes_clicked.push_back(static_cast<wxWindow*>(event.GetEventObject())->GetName());
    }
    std::vector<wxString> lanes_clicked;
};

// Supplies a page that handles lane clicks and one group box. Until a test adds box to a sizer,
// the fixture owns it and all rows placed in it.
class UiMethods : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "t");
        page = new OwnerPanel(frame);
        box = ui::make_static_box(page, "Box");
    }
    void TearDown() override {
        // Deleting null does nothing, which is why tests that gave the box away set it to null.
        // Otherwise it has to go before the frame, because the sizer also deletes its static box,
        // a child window of the page.
        delete box;  // never placed in a window's sizer in most tests
        frame->Destroy();
        ovu_test::pump_events();
    }
    // Sends the control the command event a user's click would cause. For a check box the event
    // carries the current state, but the state itself is not changed, so a test ticks the box
    // first if that matters.
    void click(wxWindow* control, wxEventType type) {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        if (auto* check = dynamic_cast<wxCheckBox*>(control)) event.SetInt(check->GetValue());
        control->ProcessWindowEvent(event);
    }
    // The row placed in the group box, as a page places its rows: the box owns it.
    wxSizer* placed(wxSizer* row) {
        box->Add(row);
        return row;
    }
    // Sends only the Enter event. The text has to be set beforehand, since the handler can take it
    // only from the combo box.
    void press_enter(wxComboBox* combo) {
        wxCommandEvent event(wxEVT_TEXT_ENTER, combo->GetId());
        event.SetEventObject(combo);
        combo->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    OwnerPanel* page = nullptr;
    wxStaticBoxSizer* box = nullptr;
};

TEST_F(UiMethods, RowsHoldCaptionThenControlInsideTheGroupBox) {
    std::vector<wxSizer*> rows = {
        ui::make_text_ctrl(page, box, "Host:", "host"),
        ui::make_combo_box(page, box, "Type:", "typ"),
        ui::make_time_picker(page, box, "Start:", "start"),
        ui::make_check_box(page, box, "Save:", "save"),
    };
    for (wxSizer* row : rows) {
        ASSERT_EQ(row->GetItemCount(), 2u);
        wxWindow* caption = row->GetItem(size_t{0})->GetWindow();
        wxWindow* control = ui::get_window(row);
        EXPECT_TRUE(dynamic_cast<wxStaticText*>(caption));
        // The caption's name is built from the control's: the control "host" gets the caption
        // "label_host".
        EXPECT_EQ(caption->GetName(), "label_" + control->GetName());
        EXPECT_EQ(caption->GetParent(), box->GetStaticBox());
        EXPECT_EQ(control->GetParent(), box->GetStaticBox());
        // The control is a child of the static box, not of the page, so finding it from the page
        // shows that the search goes down more than one level.
        EXPECT_EQ(find_window_by_name(page, shared_ui::from_wx(control->GetName())), control);
        // A proportion of 1 gives the control the width that the caption leaves over.
        EXPECT_EQ(row->GetItem(size_t{1})->GetProportion(), 1);
    }
    EXPECT_TRUE(dynamic_cast<wxTextCtrl*>(ui::get_window(rows[0])));
    EXPECT_TRUE(dynamic_cast<wxComboBox*>(ui::get_window(rows[1])));
    EXPECT_TRUE(dynamic_cast<wxTimePickerCtrl*>(ui::get_window(rows[2])));
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(ui::get_window(rows[3])));
    ui::add_sizers(box, rows);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(box);
    box = nullptr;  // the page owns it now
    page->SetSizer(main);
}

TEST_F(UiMethods, CaptionsTakeTheSizeOfTheirTextAndFollowALongerOne) {
    wxSizer* row = ui::make_text_ctrl(page, box, "Host:", "host");
    auto* caption = dynamic_cast<wxStaticText*>(row->GetItem(size_t{0})->GetWindow());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetSize(), caption->GetBestSize());
    const int short_width = caption->GetSize().x;
    // wxStaticText resizes itself when its label changes unless it has wxST_NO_AUTORESIZE, so the
    // size is right without a layout pass. A fixed size would cut the longer text off.
    caption->SetLabel("A much longer caption for the host:");
    EXPECT_GT(caption->GetSize().x, short_width);
    EXPECT_EQ(caption->GetSize(), caption->GetBestSize());
    ui::add_sizers(box, {row});
}

TEST_F(UiMethods, ToolTipsAndHandlers) {
    int seen = 0;
    wxObject* source = nullptr;
    auto handler = [&](wxCommandEvent& event) {
        ++seen;
        source = event.GetEventObject();
    };
    auto* plain = static_cast<wxTextCtrl*>(
        ui::get_window(placed(ui::make_text_ctrl(page, box, "A:", "a", handler))));
    auto* given =
        ui::get_window(placed(ui::make_text_ctrl(page, box, "B:", "b", {}, {.tool_tip = "Tip"})));
    auto* combo = ui::get_window(placed(ui::make_combo_box(page, box, "C:", "c")));
    EXPECT_EQ(plain->GetToolTipText(), ui::DEFAULT_TOOL_TIP);
    EXPECT_EQ(given->GetToolTipText(), "Tip");
    // Without a tip of its own a text field gets the default one, while a combo box gets none at
    // all, hence the null pointer.
    EXPECT_EQ(combo->GetToolTip(), nullptr);

    plain->SetValue("1.2.3.4");  // a set text fires the change event like typing does
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(source, plain);
    static_cast<wxTextCtrl*>(given)->SetValue("x");  // no handler: nothing runs
    EXPECT_EQ(seen, 1);
}

TEST_F(UiMethods, ComboBoxValuesAndLearningOnEnter) {
    auto* empty =
        static_cast<wxComboBox*>(ui::get_window(placed(ui::make_combo_box(page, box, "E", "e"))));
    EXPECT_EQ(empty->GetCount(), 0u);
    const std::vector<wxString> abc = {"a", "b", "c"};
    // A number given as value is an index into the choices, so 2 selects "c", while a string is
    // taken as text.
    auto* by_index = static_cast<wxComboBox*>(ui::get_window(
        placed(ui::make_combo_box(page, box, "I", "i", {}, {.choices = abc, .value = 2}))));
    EXPECT_EQ(by_index->GetSelection(), 2);
    auto* unset = static_cast<wxComboBox*>(
        ui::get_window(placed(ui::make_combo_box(page, box, "U", "u", {}, {.choices = abc}))));
    EXPECT_EQ(unset->GetSelection(), wxNOT_FOUND);
    // "typed" is not among the choices. With style 0 the box is editable and can still show it.
    auto* by_text = static_cast<wxComboBox*>(ui::get_window(placed(ui::make_combo_box(
        page, box, "T", "t", {}, {.choices = abc, .style = 0, .value = wxString("typed")}))));
    EXPECT_EQ(by_text->GetValue(), "typed");

    auto* learning = static_cast<wxComboBox*>(ui::get_window(placed(ui::make_combo_box(
        page, box, "L", "l", {}, {.choices = abc, .style = wxTE_PROCESS_ENTER}))));
    learning->SetValue("A");  // differs from "a" in case only: a new item
    press_enter(learning);
    // The second Enter finds "A" already in the list and adds nothing, so the count is 3 + 1 = 4
    // and the new item stands last, at index 3.
    press_enter(learning);
    EXPECT_EQ(learning->GetCount(), 4u);
    EXPECT_EQ(learning->GetString(3), "A");

    // With wxCB_SORT beside wxTE_PROCESS_ENTER, Enter does not add the typed text, so the three
    // choices stay as they were.
    auto* mixed = static_cast<wxComboBox*>(ui::get_window(placed(ui::make_combo_box(
        page, box, "M", "m", {}, {.choices = abc, .style = wxTE_PROCESS_ENTER | wxCB_SORT}))));
    mixed->SetValue("new");
    press_enter(mixed);
    EXPECT_EQ(mixed->GetCount(), 3u);
}

TEST_F(UiMethods, TimePickerValues) {
    auto* picker = static_cast<wxTimePickerCtrl*>(ui::get_window(
        placed(ui::make_time_picker(page, box, "S", "s", {}, {.value = wxString("08:30:00")}))));
    int h = 0, m = 0, s = 0;
    picker->GetTime(&h, &m, &s);
    EXPECT_EQ(std::vector<int>({h, m, s}), std::vector<int>({8, 30, 0}));

    auto* untouched = static_cast<wxTimePickerCtrl*>(
        ui::get_window(placed(ui::make_time_picker(page, box, "U", "u"))));
    // A text without all three parts is ignored without an error, and the picker shows what one
    // built without a value shows.
    auto* two_parts = static_cast<wxTimePickerCtrl*>(ui::get_window(
        placed(ui::make_time_picker(page, box, "W", "w", {}, {.value = wxString("8:30")}))));
    EXPECT_EQ(two_parts->GetValue().FormatISOTime(), untouched->GetValue().FormatISOTime());

    // Three parts that do not form a time throw instead: 25 is no hour, and "a:b:c" has no
    // numbers. No row comes back, so there is nothing to place in the box.
    EXPECT_THROW(ui::make_time_picker(page, box, "X", "x", {}, {.value = wxString("25:00:00")}),
                 std::invalid_argument);
    EXPECT_THROW(ui::make_time_picker(page, box, "Y", "y", {}, {.value = wxString("a:b:c")}),
                 std::invalid_argument);
}

TEST_F(UiMethods, CheckBoxRows) {
    // With no_static_text the check box carries the caption itself. The row then has one item
    // instead of two, and no window is named "label_bare".
    wxSizer* bare = placed(ui::make_check_box(page, box, "Show & tell", "bare", {},
                                              {.no_static_text = true, .value = true}));
    ASSERT_EQ(bare->GetItemCount(), 1u);
    auto* check = static_cast<wxCheckBox*>(bare->GetItem(size_t{0})->GetWindow());
    EXPECT_EQ(ovu_test::shown_text(*check), "Show & tell");
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(find_window_by_name(page, "label_bare"), nullptr);
    auto* unticked =
        static_cast<wxCheckBox*>(ui::get_window(placed(ui::make_check_box(page, box, "N", "n"))));
    EXPECT_FALSE(unticked->GetValue());
}

TEST_F(UiMethods, LaneCheckboxRows) {
    const size_t items_before = box->GetItemCount();
    // Both bounds are included, so 0 to 8 makes nine check boxes, returned in a map from lane
    // number to check box.
    auto lanes = ui::make_checkbox_row(page, box, 0, 8);
    ASSERT_EQ(lanes.size(), 9u);
    for (const auto& [lane, check] : lanes) {
        EXPECT_EQ(check->GetName(), wxString::Format("%d", lane));
        EXPECT_EQ(check->GetLabel(), wxString::Format("%d", lane));
        EXPECT_EQ(check->GetParent(), box->GetStaticBox());
    }
    EXPECT_EQ(lanes.begin()->first, 0);
    EXPECT_EQ(box->GetItemCount(), items_before + 1);  // placed by the builder itself

    lanes[3]->SetValue(true);
    // No handler was passed, so the click has to reach the on_lanes_checkbox of the page.
    click(lanes[3], wxEVT_CHECKBOX);
    EXPECT_EQ(page->lanes_clicked, std::vector<wxString>({"3"}));

    int other = 0;
    // A handler passed in takes the place of the page's: other goes up, while lanes_clicked keeps
    // its single entry.
    auto own = ui::make_checkbox_row(page, box, 1, 8, [&](wxCommandEvent&) { ++other; });
    EXPECT_EQ(own.size(), 8u);
    click(own[8], wxEVT_CHECKBOX);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(page->lanes_clicked.size(), 1u);

    // A first lane above the last gives an empty map, not an error, but a row is still added. That
    // makes three rows in the box since items_before was taken.
    EXPECT_TRUE(ui::make_checkbox_row(page, box, 5, 4).empty());
    EXPECT_EQ(box->GetItemCount(), items_before + 3);

    auto* plain = new wxPanel(frame);
    // A plain panel is no LanesCheckboxOwner and no handler is given, so the clicks would have
    // nowhere to go. This is refused when the row is built, not at the first click.
    EXPECT_THROW(ui::make_checkbox_row(plain, box, 0, 1), std::logic_error);
}

TEST_F(UiMethods, GroupBoxesAndStacking) {
    wxStaticBoxSizer* named = ui::make_static_box(page, "Lanes", "lanes");
    EXPECT_EQ(named->GetStaticBox()->GetName(), "lanes");
    EXPECT_EQ(named->GetStaticBox()->GetLabel(), "Lanes");
    EXPECT_EQ(named->GetOrientation(), wxVERTICAL);
    wxStaticBoxSizer* unnamed = ui::make_static_box(page, "Other", "");
    // An empty name is not passed on to the window, so the box keeps a usable one and a search for
    // "" finds nothing.
    EXPECT_NE(unnamed->GetStaticBox()->GetName(), "");
    EXPECT_EQ(find_window_by_name(page, ""), nullptr);

    ui::add_sizers(named, {new wxBoxSizer(wxHORIZONTAL), new wxBoxSizer(wxHORIZONTAL),
                           new wxBoxSizer(wxHORIZONTAL)});
    // Three rows and one closing spacer of 10 pixels make four items. The spacer is added even
    // when the list of rows is empty, as for unnamed below.
    ASSERT_EQ(named->GetItemCount(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(named->GetItem(i)->IsSizer());
    EXPECT_TRUE(named->GetItem(size_t{3})->IsSpacer());
    EXPECT_EQ(named->GetItem(size_t{3})->GetSize().GetHeight(), 10);
    ui::add_sizers(unnamed, {});
    ASSERT_EQ(unnamed->GetItemCount(), 1u);
    EXPECT_TRUE(unnamed->GetItem(size_t{0})->IsSpacer());

    auto* main = new wxBoxSizer(wxVERTICAL);
    ui::add_group_boxes(main, {named});
    ui::add_group_boxes(main, {unnamed});
    // The box joins the first row, beside named, and not the latest one, so the second row still
    // holds only unnamed.
    ui::append_group_box(main, box);
    wxSizer* first_row = main->GetItem(size_t{0})->GetSizer();
    ASSERT_EQ(first_row->GetItemCount(), 2u);
    EXPECT_EQ(first_row->GetItem(size_t{1})->GetSizer(), box);
    EXPECT_EQ(first_row->GetItem(size_t{1})->GetBorder(), 10);
    EXPECT_EQ(main->GetItem(size_t{1})->GetSizer()->GetItemCount(), 1u);
    page->SetSizer(main);
    box = nullptr;
}

// A page in a short pane (the modules pane below the splitter): the group box below the first
// one lies past the page's edge, where the sizer has no room left for it. It keeps its least
// size there, hidden by the edge, and is never laid out with no room inside its border: GTK
// cannot fit a frame's rows into less than its label and logs a critical when it lays such a
// box out. A box that only has less room than it would like keeps what it is given.
TEST_F(UiMethods, AGroupBoxThePageHasNoRoomForKeepsItsLeastSize) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    // The spacer and the border of 10 put the group box at y = 210. A page 215 high therefore
    // shows 5 pixels of it, and one of 220 + least.y is just high enough.
    main->AddSpacer(200);
    ui::make_checkbox_row(page, box, 0, 4);
    main->Add(box, ui::sizer_flags_border_10);
    page->SetSizer(main);
    // The page's sizer owns the box from here on, so the member is cleared at once and TearDown
    // will not delete it a second time.
    wxStaticBoxSizer* placed = std::exchange(box, nullptr);
    // Measured before the first layout, as the yardstick for the cases below. The other widths are
    // the page's less the border on both sides, such as 300 - 20 = 280.
    const wxSize least = placed->CalcMin();
    const struct {
        wxSize page;
        wxSize shown;  // wxDefaultCoord: its least
    } cases[] = {
        {{300, 120}, {280, wxDefaultCoord}},             // past the bottom edge
        {{300, 215}, {280, wxDefaultCoord}},             // a sliver of 5 px
        {{20, 400}, {wxDefaultCoord, least.y}},          // no width at all
        {{200, 400}, {180, least.y}},                    // narrower than it likes
        {{600, 220 + least.y - 5}, {580, least.y - 5}},  // shorter than it likes
        {{600, 400}, {580, least.y}},                    // room enough
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.x << "x" << c.page.y);
        page->SetSize(c.page);
        // Laid out by a direct call, so the sizes read next do not depend on a size event having
        // been delivered.
        page->Layout();
        const wxSize shown = placed->GetStaticBox()->GetSize();
        EXPECT_EQ(shown.x, c.shown.x == wxDefaultCoord ? least.x : c.shown.x);
        EXPECT_EQ(shown.y, c.shown.y == wxDefaultCoord ? least.y : c.shown.y);
    }
}

TEST_F(UiMethods, ButtonRowsCallTheirFunctionsWithoutTheEvent) {
    int plain_calls = 0;
    std::vector<int> received;
    int a = 4, b = 7;
    // The functions take no event argument, so the builder has to wrap each one in a handler of
    // its own.
    wxSizer* row = placed(ui::make_button_row(
        box, {{"Add rule", [&] { ++plain_calls; }}, {"Remove rule", [&received, a, b] {
                                                         received = {a, b};
                                                     }}}));
    a = 0;  // the arguments were taken when the row was built
    ASSERT_EQ(row->GetItemCount(), 2u);
    auto* add = static_cast<wxButton*>(row->GetItem(size_t{0})->GetWindow());
    auto* remove = static_cast<wxButton*>(row->GetItem(size_t{1})->GetWindow());
    EXPECT_EQ(add->GetLabel(), "Add rule");
    EXPECT_EQ(add->GetParent(), box->GetStaticBox());
    click(add, wxEVT_BUTTON);
    click(remove, wxEVT_BUTTON);
    EXPECT_EQ(plain_calls, 1);
    EXPECT_EQ(received, std::vector<int>({4, 7}));
    // An empty list gives a row without items, not a null pointer, so the caller can place it like
    // any other.
    EXPECT_EQ(placed(ui::make_button_row(box, {}))->GetItemCount(), 0u);
}

// Captions may come from files or the user (a camera type, a tag group): GTK shows each as it
// is, with no "&" taken for a mnemonic.
TEST_F(UiMethods, EveryBuiltLabelShowsItsTextAsTyped) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    // Builds one grid cell. make_grid calls it with the parent and the name it has chosen, and the
    // window has to take that name for later lookups.
    auto text = [](wxWindow* parent, const wxString& name) -> wxWindow* {
        return new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, name);
    };
    for (const wxString typed : {"R&D", "&&", "a&cur=0", "Plain"}) {
        SCOPED_TRACE(typed.ToStdString());
        wxStaticBoxSizer* group = ui::make_static_box(page, typed, "named");
        wxStaticBoxSizer* unnamed = ui::make_static_box(page, typed);
        wxSizer* caption_row = ui::make_text_ctrl(page, group, typed, "t");
        wxSizer* check_row =
            ui::make_check_box(page, group, typed, "c", {}, {.no_static_text = true});
        wxSizer* buttons = ui::make_button_row(group, {{typed, [] {}}});
        ui::make_grid(page, sizer, typed, {{typed, text}});
        // make_grid returns the windows and adds its group box to the sizer itself, so the box is
        // fetched as the sizer's last item. This has to happen before group and unnamed are added.
        auto* grid = static_cast<wxStaticBoxSizer*>(
            sizer->GetItem(sizer->GetItemCount() - 1)->GetSizer());  // the grid's box
        const wxWindow* shown[] = {
            group->GetStaticBox(),
            unnamed->GetStaticBox(),
            caption_row->GetItem(size_t{0})->GetWindow(),
            check_row->GetItem(size_t{0})->GetWindow(),
            buttons->GetItem(size_t{0})->GetWindow(),
            grid->GetStaticBox(),
            grid->GetItem(size_t{0})->GetSizer()->GetItem(size_t{0})->GetWindow(),
        };
        for (const wxWindow* window : shown)
            EXPECT_EQ(ovu_test::shown_text(*window), typed)
                << window->GetClassInfo()->GetClassName();
        // Hands over the rows, which nothing owned until now, so that they are freed with the
        // page.
        ui::add_sizers(group, {caption_row, check_row, buttons});
        sizer->Add(group);
        sizer->Add(unnamed);
    }
}

TEST_F(UiMethods, MenuItems) {
    auto* menu = new wxMenu;
    std::map<wxString, int> ids;
    int calls = 0;
    ui::add_menu_item(frame, menu, "Plain", [&](wxCommandEvent&) { ++calls; });
    ui::add_menu_item(frame, menu, "Check", {}, wxID_ANY, true, &ids);
    // The same label again: the map keeps one id per label and the later item wins. ids therefore
    // has two entries, and "Check" leads to the item at position 2, not 1.
    ui::add_menu_item(frame, menu, "Check", {}, wxID_ANY, true, &ids);
    ui::add_menu_item(frame, menu, "Save", {}, wxID_SAVE, false, &ids);
    auto* bar = new wxMenuBar;
    bar->Append(menu, "Menu");
    frame->SetMenuBar(bar);
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids["Check"], menu->FindItemByPosition(2)->GetId());
    EXPECT_TRUE(menu->FindItemByPosition(2)->IsCheckable());
    EXPECT_EQ(ids["Save"], wxID_SAVE);
    // The event goes to the frame, not to the menu, so the handler has to be bound on the frame
    // under the item's id.
    wxCommandEvent event(wxEVT_MENU, menu->FindItemByPosition(0)->GetId());
    frame->ProcessWindowEvent(event);
    EXPECT_EQ(calls, 1);
}

TEST_F(UiMethods, NumberEntries) {
    auto* port = ui::get_window(placed(ui::make_port_ctrl(page, box, "Port:", "port")));
    EXPECT_EQ(port->GetToolTipText(), "Accepts a valid port.");
    // The cast succeeds only for this exact value type; a validator over int would give null here.
    auto* validator = dynamic_cast<wxIntegerValidator<long long>*>(port->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->GetMin(), 0);
    EXPECT_EQ(validator->GetMax(), 65535);
    // Asking for decimal places brings a floating-point validator, where the port field has an
    // integer one limited to 0 to 65535.
    auto* number =
        ui::get_window(placed(ui::make_num_ctrl(page, box, "N:", "n", {}, {.fraction_width = 2})));
    EXPECT_NE(dynamic_cast<wxFloatingPointValidator<double>*>(number->GetValidator()), nullptr);
    EXPECT_EQ(number->GetToolTipText(), ui::DEFAULT_TOOL_TIP);
}

TEST_F(UiMethods, GridNamesWindowsAfterTitleAndFirstCaptionWord) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    auto text = [](wxWindow* parent, const wxString& name) -> wxWindow* {
        return new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, name);
    };
    auto windows =
        ui::make_grid(page, sizer, "Camera Setup",
                      {{"First Big Caption", text}, {"First other", text}, {"Solo", text}}, true);
    ASSERT_EQ(windows.size(), 3u);
    // The name is the title in lower case with underscores, then the first word of the caption.
    // "First Big Caption" and "First other" thus share a name, and only their position in the
    // returned vector tells them apart.
    EXPECT_EQ(windows[0]->GetName(), "camera_setup_first");
    EXPECT_EQ(windows[1]->GetName(), "camera_setup_first");
    EXPECT_EQ(windows[2]->GetName(), "camera_setup_solo");
    // Unlike the controls in rows, which are children of the static box, grid windows have the
    // page as their parent.
    EXPECT_EQ(windows[0]->GetParent(), page);
    // The closing true in the call builds the grid with its windows disabled.
    EXPECT_FALSE(windows[2]->IsEnabled());
    // A grid without cells returns no windows but still adds its group box, which is why the sizer
    // counts two items.
    EXPECT_TRUE(ui::make_grid(page, sizer, "Empty", {}).empty());
    EXPECT_EQ(sizer->GetItemCount(), 2u);
}

TEST_F(UiMethods, ShowDialogGoesThroughTheProgramsDialogs) {
    auto scripted = std::make_unique<ovu_test::ScriptedDialogs>();
    // Ownership moves to the program in the next statement, so this plain pointer is kept for
    // reading the recorded messages. It must not be used once the dialogs are replaced.
    auto* seen = scripted.get();
    shared_ui::set_dialogs(std::move(scripted));
    ui::show_dialog(frame, "Hello", "Caption", wxOK);
    ASSERT_EQ(seen->messages.size(), 1u);
    EXPECT_EQ(seen->messages[0].message, "Hello");
    EXPECT_EQ(seen->messages[0].caption, "Caption");
    // Takes the scripted dialogs out again, so that later tests do not send their messages to
    // them.
    shared_ui::set_dialogs(nullptr);
}

}  // namespace

namespace {

// The old entry points only tell the developer what to use instead.
TEST(UiMethodsDeprecated, OnlyWarn) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
    // Never added to a window, so the test owns it.
    const auto box = std::make_unique<wxStaticBoxSizer>(wxVERTICAL, frame, "b");
    // Counted before the calls, since a control created by them would show up as a further child
    // even if it never reached the sizer.
    const size_t children = box->GetStaticBox()->GetChildren().size();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ui::make_read_only_text_ctrl(box.get(), "Name", "tag", wxString("v"));
    ui::init("name", "file");
#pragma GCC diagnostic pop
    EXPECT_EQ(box->GetStaticBox()->GetChildren().size(), children);
    EXPECT_EQ(box->GetItemCount(), 0u);
    // The frame is only marked for deletion here and goes when events are next handled. The box is
    // freed earlier, at the end of the test, while the frame that is its static box's parent still
    // exists.
    frame->Destroy();
}

}  // namespace
