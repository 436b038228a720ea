// The lanes filter window on a real main window.
#include "frames/filter.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "frames_fixture.h"
#include "helpers/frame_rules.h"

namespace {

using namespace frames_test;
using Lanes = std::vector<std::string>;

class FilterTest : public FramesFixture {
  protected:
    void SetUp() override {
        FramesFixture::SetUp();
        open();
    }
    // The filter windows open now, oldest first.
    std::vector<wxFrame*> windows() {
        // A closed frame stays among the children until events have run, so those waiting in
        // wxPendingDelete are left out. The title is the only mark looked at, and the column
        // chooser has the same one, so these tests must not open it.
        std::vector<wxFrame*> out;
        for (wxWindow* child : window->GetChildren())
            if (auto* frame = dynamic_cast<wxFrame*>(child);
                frame != nullptr && !wxPendingDelete.Member(frame) &&
                frame->GetTitle() == "List control configuration")
                out.push_back(frame);
        return out;
    }
    // Gives the first direct child of the type, which is enough because the window has one text
    // field and one button. It throws when there is none, as a reference cannot say so.
    template <class T>
    static T& child(wxFrame* frame) {
        for (wxWindow* c : frame->GetChildren())
            if (auto* typed = dynamic_cast<T*>(c)) return *typed;
        throw std::runtime_error("no such child");
    }
    wxFrame* open_filter() {
        frames::filter::filter_by(*window);
        return windows().back();
    }
    std::string shown(wxFrame* frame) {
        return shared_ui::from_wx(child<wxTextCtrl>(frame).GetValue());
    }
    // The window is gone once the events have run, so `frame` must not be used after this call.
    void confirm(wxFrame* frame, const std::string& text) {
        child<wxTextCtrl>(frame).SetValue(shared_ui::to_wx(text));
        click(child<wxButton>(frame));
        pump_events();
    }
    helpers::frame_rules::LanesFilter filter() const { return window->shared->lanes_filter(); }
};

TEST_F(FilterTest, WindowLayout) {
    wxFrame* frame = open_filter();
    EXPECT_EQ(frame->GetParent(), window);
    EXPECT_TRUE(frame->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 1u);
    auto* grid = dynamic_cast<wxGridSizer*>(frame->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRows(), 2);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetVGap(), 0);
    EXPECT_EQ(grid->GetHGap(), 0);
    // Three items in four cells: the label and the text field fill the first row, and Confirm
    // starts the second.
    ASSERT_EQ(grid->GetItemCount(), 3u);
    // A plain 0 would be ambiguous, since GetItem() also takes a window or sizer pointer; the
    // typed index picks the right overload.
    EXPECT_EQ(grid->GetItem(std::size_t{0})->GetWindow()->GetLabel(), "Lanes (space separated):");
    EXPECT_EQ(grid->GetItem(std::size_t{0})->GetFlag() & wxTOP, wxTOP);
    EXPECT_EQ(grid->GetItem(std::size_t{0})->GetBorder(), 5);
    EXPECT_EQ(grid->GetItem(std::size_t{2})->GetWindow()->GetLabel(), "Confirm");
    EXPECT_EQ(shown(frame), "");
}

TEST_F(FilterTest, ConfirmStoresTheSplitTextAndReopeningShowsIt) {
    // Each single space splits, so two in a row leave an empty lane between them, and a comma does
    // not split at all. Blank text means no filter. As the filter outlives each round, the "" case
    // also shows that it clears the stored "1,2".
    const std::pair<std::string, helpers::frame_rules::LanesFilter> cases[] = {
        {"1 2", Lanes{"1", "2"}}, {"1  2", Lanes{"1", "", "2"}}, {"1,2", Lanes{"1,2"}},
        {"", std::nullopt},       {"   ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        wxFrame* frame = open_filter();
        confirm(frame, text);
        EXPECT_EQ(filter(), expected) << text;
        EXPECT_TRUE(windows().empty()) << text;
        wxFrame* again = open_filter();
        // Blank input is not remembered as typed: after "   " the field opens empty.
        EXPECT_EQ(shown(again), expected ? text : "") << text;
        again->Close();
        pump_events();
    }
}

TEST_F(FilterTest, TheStreamSeesOnlyListedLanes) {
    confirm(open_filter(), "1 2");
    const auto lanes = filter();
    EXPECT_TRUE(helpers::frame_rules::lane_listed(lanes, "1"));
    EXPECT_TRUE(helpers::frame_rules::lane_listed(lanes, "2"));
    EXPECT_FALSE(helpers::frame_rules::lane_listed(lanes, "3"));
}

TEST_F(FilterTest, CloseBoxStoresNothing) {
    wxFrame* frame = open_filter();
    child<wxTextCtrl>(frame).SetValue("4");
    frame->Close();
    pump_events();
    EXPECT_EQ(filter(), std::nullopt);
    EXPECT_TRUE(windows().empty());

    // The second half starts with a filter in place, to show that closing neither stores the typed
    // 5 nor clears the 3.
    window->shared->set_lanes_filter(Lanes{"3"});
    frame = open_filter();
    EXPECT_EQ(shown(frame), "3");
    child<wxTextCtrl>(frame).SetValue("5");
    frame->Close();
    pump_events();
    EXPECT_EQ(filter(), Lanes{"3"});
}

TEST_F(FilterTest, TwoWindowsTheLastConfirmWins) {
    wxFrame* first = open_filter();
    wxFrame* second = open_filter();
    ASSERT_NE(first, second);
    child<wxTextCtrl>(first).SetValue("1");
    confirm(second, "2");
    EXPECT_EQ(filter(), Lanes{"2"});
    // Clicked directly, without confirm(), so that the text typed before the other window was
    // confirmed is what gets stored.
    click(child<wxButton>(first));
    pump_events();
    EXPECT_EQ(filter(), Lanes{"1"});
    EXPECT_TRUE(windows().empty());
}

}  // namespace
