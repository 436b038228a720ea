// The modules notebook's small services: log levels both ways, "Reset log levels:", second-glance
// clearing and module labels.
#include "ovu/modules_support.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>

#include "main_window_fixture.h"
#include "modules/base_test_page.h"
#include "shared_ui/find_window.h"
#include "shared_ui/tab_labels.h"
#include "support/shown_text.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;

// An index maps to (index + 1) * 10, so 2 gives 30, and -1, the value for no selection, gives 0.
TEST(LogLevels, ComboIndexAndModuleLevelBothWays) {
    const std::pair<int, int> to_level[] = {{-1, 0}, {0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}};
    for (const auto& [index, level] : to_level) EXPECT_EQ(ovu::log_level_of_index(index), level);
    // floor((level - 10) / 10): below 10 the result rounds down, not towards zero.
    const std::pair<int, int> to_index[] = {{10, 0},  {20, 1},   {30, 2},   {40, 3}, {50, 4},
                                            {15, 0},  {29, 1},   {9, -1},   {5, -1}, {0, -1},
                                            {-1, -2}, {-10, -2}, {-11, -3}, {60, 5}};
    // Level -11 gives -21 / 10, floored to -3 where integer division would give -2. Level 60 gives
    // 5, one past the last of the five items, so the result is not clamped and callers must expect
    // indexes outside the list.
    for (const auto& [level, index] : to_index)
        EXPECT_EQ(ovu::index_of_log_level(level), index) << level;
}

class ModulesSupportTest : public MainWindowFixture {
  protected:
    wxNotebook& modules() { return named<wxNotebook>(consts::X_MODULES); }
    base_test::TestPage* add_page(const std::string& name, const std::string& label) {
        // The notebook is the page's parent and owns it, so tests must not delete the returned
        // pointer.
        auto* page = new base_test::TestPage(&modules(), name);
        page->set_ancestor(window);
        shared_ui::tab_labels::add_page(modules(), *page, shared_ui::to_wx(label), false,
                                        consts::TAB_GREEN);
        return page;
    }
    // The New box's "Add", pressed as the user does.
    void press_add() {
        auto& pane = named<wxWindow>(consts::PANE_CONF_TOP_LEFT);
        auto* add = dynamic_cast<wxButton*>(shared_ui::find_window_by_label(&pane, "Add"));
        // A failed ASSERT leaves only this helper and the calling test runs on, so callers should
        // check the effect of the press themselves.
        ASSERT_NE(add, nullptr);
        wxCommandEvent pressed(wxEVT_BUTTON, add->GetId());
        pressed.SetEventObject(add);
        add->GetEventHandler()->ProcessEvent(pressed);
        pump_events(5);
    }
    void pick_level(int index) {
        auto& combo = named<wxComboBox>(consts::MAIN_LOG_LEVEL);
        // Setting the selection from code sends no event, so the event of a user's pick is built
        // and sent by hand.
        combo.SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo.GetId());
        event.SetEventObject(&combo);
        combo.ProcessWindowEvent(event);
    }
};

TEST_F(ModulesSupportTest, PickedLevelGoesToTheCurrentPage) {
    open();
    pick_level(2);  // no page at all: nothing happens
    auto* first = add_page("rcv_1", "Entry");
    auto* second = add_page("rcv_2", "Exit");
    // ChangeSelection switches the page without sending page events, unlike SetSelection.
    modules().ChangeSelection(1);
    const std::pair<int, int> picks[] = {{2, 30}, {0, 10}, {4, 50}, {1, 20}};
    for (const auto& [index, level] : picks) {
        pick_level(index);
        EXPECT_EQ(second->i_log_level, level);
    }
    EXPECT_EQ(first->i_log_level, 20);
}

// What "Log level:" shows, and what a screen reader hears of it, as pages become current
// through the notebook, once the last page is deleted, for the first page the New box adds and
// after Menu > New: a level outside the five items shows no text, not the previous page's.
TEST_F(ModulesSupportTest, TheLevelComboShowsTheCurrentPagesLevel) {
    open();
    window->Show();
    pump_events(10);
    auto& combo = named<wxComboBox>(consts::MAIN_LOG_LEVEL);
    // Compares four views of the combo, since its value, drawn text, accessible name and selection
    // could disagree. An empty string stands for no selected item at all.
    const auto expect_shown = [&](const std::string& shown) {
        EXPECT_EQ(combo.GetValue().ToStdString(), shown);
        EXPECT_EQ(ovu_test::shown_text(combo).ToStdString(), shown);
        EXPECT_EQ(ovu_test::accessible_name(combo), shown);
        EXPECT_EQ(combo.GetSelection(), shown.empty() ? wxNOT_FOUND : combo.FindString(shown));
    };
    // Levels 30 and 20 map to items 2 and 1, "warning" and "info". Levels 60 and 0 map to 5 and
    // -1, both outside items 0 to 4, and must show nothing.
    const int levels[] = {30, 60, 0, 20};
    for (int level : levels)
        add_page("rcv_" + std::to_string(level), "L" + std::to_string(level))->i_log_level = level;
    struct Step {
        int page;
        const char* shown;
    };
    // Each blank after the first step follows a page that shows text, so text left over from the
    // previous page would be caught.
    const Step steps[] = {{1, ""}, {0, "warning"}, {1, ""}, {3, "info"}, {2, ""}, {0, "warning"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(levels[step.page]);
        // SetSelection is used because it sends the page events that a user's click on a tab would
        // cause.
        modules().SetSelection(static_cast<std::size_t>(step.page));
        pump_events(5);
        expect_shown(step.shown);
    }
    // Deleting every page, the one of level 30 last.
    while (modules().GetPageCount() > 1) {
        // Selecting the last page before each deletion removes pages from the end, which leaves
        // page 0, the one of level 30, for last.
        modules().SetSelection(modules().GetPageCount() - 1);
        pump_events(5);
        window->on_delete_module();
        pump_events(5);
    }
    // The combo must hold text here, or the blank after the last deletion would prove nothing.
    ASSERT_EQ(combo.GetValue().ToStdString(), "warning");
    window->on_delete_module();
    pump_events(5);
    ASSERT_EQ(modules().GetPageCount(), 0u);
    expect_shown("");

    // A page of the New box has level 20, shown the moment it is added; Menu > New clears it.
    {
        SCOPED_TRACE("New box");
        press_add();
        // This also catches a failed press, which cannot end the test from inside the helper.
        ASSERT_EQ(modules().GetPageCount(), 1u);
        expect_shown("info");
    }
    add_page("rcv_30", "L30")->i_log_level = 30;
    modules().SetSelection(1);
    pump_events(5);
    expect_shown("warning");
    {
        SCOPED_TRACE("Menu > New");
        select("New");
        pump_events(5);
        ASSERT_EQ(modules().GetPageCount(), 0u);
        expect_shown("");
    }
}

TEST_F(ModulesSupportTest, ResetLogLevelsTogglesTheLevelCombo) {
    open();
    auto* page = add_page("rcv_1", "Entry");
    page->i_log_level = 40;
    auto& box = named<wxCheckBox>(consts::MAIN_LOG_LEVELS);
    auto& combo = named<wxComboBox>(consts::MAIN_LOG_LEVEL);
    for (bool checked : {true, false, true}) {
        // SetValue sends no event, so the checkbox event follows by hand with the new state as its
        // integer.
        box.SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, box.GetId());
        event.SetEventObject(&box);
        event.SetInt(checked);
        box.ProcessWindowEvent(event);
        EXPECT_EQ(combo.IsEnabled(), !checked);
    }
    // Ticking the box disables the combo but leaves the page's own level alone.
    EXPECT_EQ(page->i_log_level, 40);
}

TEST_F(ModulesSupportTest, ClearSecondGlanceClearsThePageBeingLeft) {
    open();
    auto* left = add_page("rcv_1", "Entry");
    auto* entered = add_page("rcv_2", "Exit");
    modules().ChangeSelection(0);
    // Both pages get the same marks, one on a field inside a lane tab and one on the page's own
    // port field, so that the checks can tell the page left from the page entered.
    for (auto* page : {left, entered}) {
        page->add_lane_tab(consts::LANE_MODULES, "1", modules::base::TOMLTable{{"offset", "1"}},
                           modules::base::GlanceMap{{"offset", "yes"}});
        page->mark_second_glance(&modules(), &shared_ui::require_window<wxWindow>(page, "port"));
    }
    auto& left_lanes = shared_ui::require_window<wxNotebook>(left, consts::LANE_MODULES);
    ASSERT_EQ(modules().GetPageImage(0), consts::TAB_YELLOW);

    // The last two arguments are the page being entered, 1, and the page being left, 0.
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, modules().GetId(), 1, 0);
    changing.SetEventObject(&modules());
    // The handler is called directly, so the notebook itself stays on page 0 and the result rests
    // on the event's page numbers or the current page, which agree here.
    ovu::clear_second_glance(changing);
    EXPECT_TRUE(changing.IsAllowed());
    EXPECT_NE(shared_ui::require_window<wxWindow>(left, "label_port").GetBackgroundColour(),
              *wxYELLOW);
    EXPECT_EQ(modules().GetPageImage(0), consts::TAB_GREEN);
    EXPECT_EQ(left_lanes.GetPageImage(0), consts::TAB_GREEN);
    EXPECT_NE(shared_ui::require_window<wxWindow>(left_lanes.GetPage(0), "label_offset")
                  .GetBackgroundColour(),
              *wxYELLOW);
    // The page entered keeps its marks.
    EXPECT_EQ(shared_ui::require_window<wxWindow>(entered, "label_port").GetBackgroundColour(),
              *wxYELLOW);
    EXPECT_EQ(modules().GetPageImage(1), consts::TAB_YELLOW);

    // A notebook without pages: nothing happens.
    wxNotebook empty(window, wxID_ANY);
    // Without page arguments both selections in the event are wxNOT_FOUND.
    wxBookCtrlEvent none(wxEVT_NOTEBOOK_PAGE_CHANGING, empty.GetId());
    none.SetEventObject(&empty);
    ovu::clear_second_glance(none);
}

TEST_F(ModulesSupportTest, ModuleLabelOfAPage) {
    open();
    EXPECT_EQ(ovu::get_module_label(*window), "");
    EXPECT_EQ(ovu::get_module_label(*window, 0), "");
    // The ampersand must come back single, although a tab label uses that character to mark a
    // shortcut letter.
    add_page("rcv_1", "Entry & exit");
    add_page("rcv_2", "Exit");
    modules().ChangeSelection(1);
    // Without a page number the label of the current page is returned; a number past the end, such
    // as 2 with two pages, gives an empty string.
    EXPECT_EQ(ovu::get_module_label(*window), "Exit");
    EXPECT_EQ(ovu::get_module_label(*window, 0), "Entry & exit");
    EXPECT_EQ(ovu::get_module_label(*window, 2), "");
}

}  // namespace
