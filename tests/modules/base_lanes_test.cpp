// Lane tabs and the second-glance marks of lane panels.
#include "base_test_page.h"
#include "shared_ui/notebook.h"

namespace base_test {
namespace {

// Drives the lane tabs of a page through check box events and direct calls, then reads the result
// back from the nested notebook: tab texts, tab images and the panels themselves. PageFixture
// supplies a frame and an empty modules notebook, so each test adds its own page before it touches
// a lane.
class BaseLanes : public PageFixture {
  protected:
    wxNotebook* lanes_of(wxWindow* page) { return control<wxNotebook>(page, consts::LANE_MODULES); }
    // Texts come back from left to right, so one comparison covers order, number and duplicates.
    std::vector<wxString> tabs(wxWindow* page) {
        std::vector<wxString> texts;
        wxNotebook* lanes = lanes_of(page);
        for (size_t i = 0; i < lanes->GetPageCount(); ++i) texts.push_back(lanes->GetPageText(i));
        return texts;
    }
    // SetValue raises no event in wxWidgets, so the click has to be sent by hand after the box has
    // its new state. A lane without a box makes at() throw.
    void click(TestPage* page, int lane, bool ticked) {
        wxCheckBox* box = page->lane_boxes.at(lane);
        box->SetValue(ticked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        // A hand-made event knows neither its source nor the new state; both are filled in as a
        // real click would carry them.
        event.SetEventObject(box);
        event.SetInt(ticked);
        box->ProcessWindowEvent(event);
    }
};

TEST_F(BaseLanes, TabsStandInNumericLaneOrder) {
    TestPage* page = add_page("rcv1");
    // Sorted as text, "10" would land between "1" and "2"; sorted as numbers it follows "9". The
    // second "2" gets a tab of its own instead of replacing the first.
    for (const char* lane : {"3", "1", "2", "10", "9", "2"}) {
        page->add_lane_tab(consts::LANE_MODULES, lane);
    }
    EXPECT_EQ(tabs(page),
              (std::vector<wxString>{"Lane 1", "Lane 2", "Lane 2", "Lane 3", "Lane 9", "Lane 10"}));
    wxNotebook* lanes = lanes_of(page);
    // The newest tab is selected; panels are named after the page and carry the tab text.
    EXPECT_EQ(lanes->GetSelection(), 2);
    EXPECT_EQ(lanes->GetPage(5)->GetName(), "rcv1_10");
    EXPECT_EQ(lanes->GetPage(5)->GetLabel(), "Lane 10");
    EXPECT_EQ(lanes->GetPageImage(0), consts::TAB_GREEN);
    // The fixture fills only the image list of the modules notebook, so these three images do not
    // come from the test page's own code.
    EXPECT_EQ(lanes->GetImageCount(), 3);

    // Kept only as an address to compare with. Once its tab is removed the pointer must not be
    // followed.
    auto* first_two = lanes->GetPage(1);
    page->remove_lane_tab(consts::LANE_MODULES, "2");  // the left one of the two
    EXPECT_EQ(lanes->GetPageCount(), 5u);
    // The survivor was already a different window, so unequal addresses prove that the left tab
    // went and the right one moved to index 1.
    EXPECT_NE(lanes->GetPage(1), first_two);
    EXPECT_EQ(lanes->GetPageText(1), "Lane 2");
    // Removing a lane that has no tab changes nothing.
    page->remove_lane_tab(consts::LANE_MODULES, "7");
    EXPECT_EQ(lanes->GetPageCount(), 5u);
}

TEST_F(BaseLanes, LaneCheckBoxesOpenAndCloseFreshPanels) {
    TestPage* page = add_page("rcv1");
    // This lane opens with data and a flag, so that anything carried over to the reopened panel
    // below would show.
    page->add_lane_tab(consts::LANE_MODULES, "2", TOMLTable{{"offset", "4,5"}},
                       modules::base::GlanceMap{{"offset", "yes"}});
    auto* panel = dynamic_cast<LanePanel*>(lanes_of(page)->GetPage(0));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->init_calls.size(), 1u);
    EXPECT_EQ(from_wx(control<wxTextCtrl>(panel, "offset")->GetValue()), "4,5");
    // The panel is named "rcv1_2", and the lane is the part after the underscore.
    EXPECT_EQ(panel->extract_lane_num(panel), "2");

    click(page, 2, false);
    EXPECT_TRUE(tabs(page).empty());
    click(page, 2, true);
    // The earlier pointer belongs to the closed tab, so the panel is looked up again before use.
    panel = dynamic_cast<LanePanel*>(lanes_of(page)->GetPage(0));
    // A reused panel would have recorded two calls by now. One call without data shows that a new
    // object was made, which is why the offset is "0" and not "4,5".
    ASSERT_EQ(panel->init_calls.size(), 1u);
    EXPECT_FALSE(panel->init_calls[0].has_value());
    EXPECT_TRUE(panel->second_glance.empty());
    EXPECT_EQ(from_wx(control<wxTextCtrl>(panel, "offset")->GetValue()), "0");  // its default
}

TEST_F(BaseLanes, NoTabsWhileTheSourceIsZelvo) {
    TestPage* page = add_page("rcv1");
    CapturedLog log(*page->logger);
    // ChangeValue raises no event, so the page can learn of the new type only by reading the box
    // when the lane is clicked.
    control<wxComboBox>(page, consts::X0_TYP)->ChangeValue("zelvo");
    click(page, 1, true);
    EXPECT_TRUE(tabs(page).empty());
    // The refusal is silent even at DEBUG, the level CapturedLog sets.
    EXPECT_EQ(log.text(), "");
    control<wxComboBox>(page, consts::X0_TYP)->ChangeValue("vorpel");
    // Only the type has changed since the first click, so the earlier refusal leaves nothing
    // behind that blocks the lane.
    click(page, 1, true);
    EXPECT_EQ(tabs(page).size(), 1u);
}

TEST_F(BaseLanes, PageWithoutLanePanelClassOnlyComplains) {
    TestPage* page = add_page("rcv1");
    // The constructor has already set the class for a page with lanes, so it is taken away again
    // here.
    page->lane_panel_class = nullptr;
    CapturedLog log(*page->logger);
    // Both ways to a tab, the check box and the direct call, must leave the notebook empty.
    click(page, 1, true);
    page->add_lane_tab(consts::LANE_MODULES, "1");
    EXPECT_TRUE(tabs(page).empty());
    EXPECT_NE(log.text().find("CRITICAL Module TestPage has no self.lane_panel_class value set. "
                              "Calling this without that value set makes no sense."),
              std::string::npos);
}

TEST_F(BaseLanes, LaneNumbersComeFromTheEndOfWindowNames) {
    TestPage* page = add_page("rcv1");
    CapturedLog log(*page->logger);
    // Only digits that run to the end of the name count: "rcv_1_12" gives "12", not "1_12", and a
    // name of digits alone is its own lane. Nothing after the underscore, or a letter after the
    // digit as in "rcv1_2a", gives no lane.
    const std::vector<std::pair<wxString, std::optional<std::string>>> cases = {
        {"rcv_1_12", "12"},
        {"7", "7"},
        {"rcv1_", std::nullopt},
        {"rcv1_2a", std::nullopt},
        {"rcv", std::nullopt}};
    for (const auto& [name, lane] : cases) {
        // The panel lives on the stack and leaves the frame at the end of each pass, before the
        // frame itself is destroyed.
        wxPanel window(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name);
        EXPECT_EQ(page->extract_lane_num(&window), lane) << name;
    }
    EXPECT_NE(
        log.text().find("CRITICAL Failed to extract lane for module rcv1_2a of type wxPanel."),
        std::string::npos);
}

TEST_F(BaseLanes, LaneMarksReachTheModuleTabAndUnmarkingKeepsTheFlags) {
    // A page in front puts the tested one at index 1, so a mark set on the wrong tab would show at
    // index 0.
    add_page("cam1");
    // wxWidgets reads an ampersand in a label as a mnemonic mark, so finding this tab by its label
    // takes special care.
    TestPage* page = add_page("rcv1", "Entry & exit");
    page->add_lane_tab(consts::LANE_MODULES, "1");
    page->add_lane_tab(consts::LANE_MODULES, "2", TOMLTable{{"offset", "1"}},
                       modules::base::GlanceMap{{"offset", "yes"}});
    // Gives the page a mark of its own beside the one on lane 2, so that unmarking has both levels
    // to clear.
    page->mark_second_glance(modules, control<>(page, "port"));
    wxNotebook* lanes = lanes_of(page);
    auto* marked = lanes->GetPage(1);
    EXPECT_EQ(control<>(marked, "label_offset")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_NE(control<>(lanes->GetPage(0), "label_offset")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(lanes->GetPageImage(1), consts::TAB_YELLOW);
    EXPECT_EQ(lanes->GetPageImage(0), consts::TAB_GREEN);
    EXPECT_EQ(modules->GetPageImage(1), consts::TAB_YELLOW);
    EXPECT_EQ(modules->GetPageImage(0), consts::TAB_GREEN);

    // One call on the page resets its own caption, the caption in the lane panel and the tabs in
    // both notebooks. The panel's map of flags outlives the colours.
    page->unmark_second_glance(modules);
    EXPECT_NE(control<>(marked, "label_offset")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_NE(control<>(page, "label_port")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(lanes->GetPageImage(1), consts::TAB_GREEN);
    EXPECT_EQ(modules->GetPageImage(1), consts::TAB_GREEN);
    EXPECT_EQ(dynamic_cast<Base*>(marked)->second_glance,
              (modules::base::GlanceMap{{"offset", "yes"}}));
}

TEST_F(BaseLanes, OneFlagForALaneMarksEachOfItsSettings) {
    TestPage* page = add_page("alarm1");
    // A plain string stands in for the map of flags and is spread over the keys of the lane data,
    // here giving offset the flag "x".
    page->add_lane_tab(consts::LANE_MODULES, "3", TOMLTable{{"offset", "7"}}, std::string("x"));
    auto* panel = dynamic_cast<Base*>(lanes_of(page)->GetPage(0));
    EXPECT_EQ(panel->second_glance, (modules::base::GlanceMap{{"offset", "x"}}));
    EXPECT_EQ(control<>(panel, "label_offset")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(modules->GetPageImage(0), consts::TAB_YELLOW);
}

TEST_F(BaseLanes, LaneMarksStayInTheModulesNotebookOfTheirPage) {
    wxFrame* first_frame = frame;
    wxNotebook* first_modules = modules;
    add_page("rcv1", "Entry");
    // SetUp overwrites frame and modules, so the first pair was saved above. Page name, label and
    // notebook name are now the same in both windows, and only a search within the page's own
    // window marks the right tab.
    SetUp();  // a second main window with a modules notebook of the same name
    TestPage* page = add_page("rcv1", "Entry");
    page->add_lane_tab(consts::LANE_MODULES, "3", TOMLTable{{"offset", "7"}}, std::string("x"));
    EXPECT_EQ(modules->GetPageImage(0), consts::TAB_YELLOW);
    EXPECT_EQ(first_modules->GetPageImage(0), consts::TAB_GREEN);
    // TearDown destroys only the frame that the member points to now, which is the second one.
    first_frame->Destroy();
}

TEST_F(BaseLanes, PageWithoutTabIsNotUnmarked) {
    TestPage* page = add_page("rcv1");
    page->second_glance = {{"port", "x"}};
    // The empty second argument does not wipe flags set beforehand, so the port caption still
    // turns yellow.
    page->init(TOMLTable{{"port", 80}}, {});  // form 5 carries no flags, but the map is kept
    EXPECT_EQ(control<>(page, "label_port")->GetBackgroundColour(), *wxYELLOW);
    // A notebook that does not hold the page leaves its marks alone.
    auto* other = new shared_ui::Notebook(frame, wxID_ANY);
    page->unmark_second_glance(other);
    EXPECT_EQ(control<>(page, "label_port")->GetBackgroundColour(), *wxYELLOW);
}

}  // namespace
}  // namespace base_test
