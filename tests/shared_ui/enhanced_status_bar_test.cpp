/*
 * Checks how a status bar hosts widgets in its fields: where each alignment puts them, how field
 * numbers are handed out and what a refused call leaves behind. The fixture builds a fresh bar of
 * seven fields in a shown frame, and the tests add panels to it through AddWidget. Layout is
 * queued, so a test pumps events or calls OnSize before it reads positions. Expected places come
 * from GetFieldRect, partly through layout::place and partly through offsets written out here.
 * Refusals arrive as std::runtime_error, mostly compared by their full text.
 */
#include "shared_ui/enhanced_status_bar.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <memory>

#include "support/gui_test.h"

namespace {

using namespace shared_ui::enhanced_status_bar;
namespace layout = helpers::status_bar_layout;

class StatusBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "bar", wxDefaultPosition, wxSize(800, 300));
        bar = new EnhancedStatusBar(frame);
        // The field count has to be set before the widths, because wxStatusBar expects as many
        // widths as it has fields.
        bar->SetFieldsCount(7);
        // Positive widths are pixels and negative ones are shares of what is left, so field 0
        // stays 19 wide while the other six split the rest equally and change with the frame.
        const int widths[7] = {19, -1, -1, -1, -1, -1, -1};
        bar->SetStatusWidths(7, widths);
        frame->SetStatusBar(bar);
        frame->Show();
        ovu_test::pump_events();
    }
    void TearDown() override {
        // Destroying a top-level window is put off until the event loop runs, so the pump is what
        // really deletes the frame, and the bar and its widgets with it, before the next test.
        frame->Destroy();
        ovu_test::pump_events();
    }
    wxWindow* widget(wxSize size = wxSize(19, 19)) {
        return new wxPanel(bar, wxID_ANY, wxDefaultPosition, size);
    }
    // Gives the text of the std::runtime_error that AddWidget throws, or an empty string when the
    // widget was accepted. An exception of another type is not caught and fails the test.
    std::string error_of(wxWindow* w, int h, int v, int pos) {
        try {
            bar->AddWidget(w, h, v, pos);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    wxFrame* frame = nullptr;
    EnhancedStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, WidgetsLandWhereTheRulesSayAfterEachResize) {
    wxWindow* led = widget();
    wxWindow* fit = widget(wxSize(40, 25));
    wxWindow* right = widget(wxSize(30, 10));
    bar->AddWidget(led);
    bar->AddWidget(fit, ESB_EXACT_FIT, ESB_EXACT_FIT, 3);
    bar->AddWidget(right, ESB_ALIGN_RIGHT, ESB_ALIGN_BOTTOM, 5);
    EXPECT_EQ(led->GetPosition(), wxPoint(0, 0)) << "layout is only queued";
    for (const wxSize frame_size : {wxSize(800, 300), wxSize(600, 250)}) {
        frame->SetSize(frame_size);
        ovu_test::pump_events();
        // The led was added without arguments, so its row spells out what the defaults must amount
        // to: field 0, centred both ways.
        const struct {
            wxWindow* w;
            int field, h, v;
        } hosted[] = {{led, 0, ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL},
                      {fit, 3, ESB_EXACT_FIT, ESB_EXACT_FIT},
                      {right, 5, ESB_ALIGN_RIGHT, ESB_ALIGN_BOTTOM}};
        for (const auto& x : hosted) {
            wxRect r;
            ASSERT_TRUE(bar->GetFieldRect(x.field, r));
            // One more pass from the current sizes must not move anything: the layout is stable.
            const auto p = layout::place(x.h, x.v, x.w->GetSize().x, x.w->GetSize().y,
                                         {r.x, r.y, r.width, r.height});
            ASSERT_TRUE(p);
            EXPECT_EQ(x.w->GetPosition(), wxPoint(p->x, p->y)) << x.field;
            // place gives a size only when the alignment resizes the widget; otherwise the
            // position alone is compared.
            if (p->size) {
                EXPECT_EQ(x.w->GetSize(), wxSize(p->size->first, p->size->second));
            }
        }
        wxRect r3;
        bar->GetFieldRect(3, r3);
        // Checked without place: an exact fit is 2 smaller than its field each way and starts 1 up
        // and left of it. A field of 100x20 at (50, 2) gives 98x18 at (49, 1).
        EXPECT_EQ(fit->GetSize(), wxSize(r3.width - 2, r3.height - 2));
        EXPECT_EQ(fit->GetPosition(), wxPoint(r3.x - 1, r3.y - 1));
    }
}

TEST_F(StatusBarTest, AutomaticFieldsCountUpAndRunOut) {
    // The main window's widgets find the bar by this name.
    EXPECT_EQ(bar->GetName(), "EnhancedStatusBar");
    for (int i = 0; i < 7; ++i) bar->AddWidget(widget());
    ASSERT_EQ(bar->items().size(), 7u);
    EXPECT_EQ(bar->items()[1].first, 1);
    // Position -1 asks for the next automatic field. Fields 0 to 6 are taken, so this asks for 7,
    // and the next refusal names 8 because a refused call advances the counter too.
    EXPECT_EQ(error_of(widget(), ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL, -1),
              "\nERROR: EnhancedStatusBar has a max of 7 items, you tried to set item #7");
    EXPECT_EQ(error_of(widget(), ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL, -1),
              "\nERROR: EnhancedStatusBar has a max of 7 items, you tried to set item #8");
}

TEST_F(StatusBarTest, ExplicitFieldsLeaveTheCounterAndReplacingDestroysTheOldWidget) {
    // A weak reference turns null when its window is destroyed, which lets the test see whether
    // the bar deleted the widget or kept it.
    wxWeakRef<wxWindow> first = widget();
    bar->AddWidget(first, ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL, 0);
    bar->AddWidget(widget(), ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL, 6);
    wxWeakRef<wxWindow> second = widget();
    bar->AddWidget(second);  // the counter still says field 0
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(bar->items().front().first, 0);
    EXPECT_EQ(bar->items().size(), 2u);

    // Adding the field's own widget again keeps it alive and takes the new alignment.
    bar->AddWidget(second, ESB_ALIGN_LEFT, ESB_ALIGN_TOP, 0);
    ovu_test::pump_events();
    ASSERT_TRUE(second);
    wxRect r;
    bar->GetFieldRect(0, r);
    // Left alignment starts 1 pixel before the field and top alignment at its upper edge, so a
    // field at (2, 3) puts the widget at (1, 3).
    EXPECT_EQ(second->GetPosition(), wxPoint(r.x - 1, r.y));
}

TEST_F(StatusBarTest, RefusedAlignmentsAndFieldsChangeNothing) {
    wxWeakRef<wxWindow> hosted = widget();
    bar->AddWidget(hosted, ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_CENTER_VERTICAL, 2);
    const std::string horizontal =
        "\nERROR: Parameter \"horizontalalignment\" Should Be One Of "
        "\"ESB_ALIGN_CENTER_HORIZONTAL\", \"ESB_ALIGN_LEFT\", \"ESB_ALIGN_RIGHT\"\"ESB_EXACT_FIT\"";
    const std::string vertical =
        "\nERROR: Parameter \"verticalalignment\" Should Be One Of "
        "\"ESB_ALIGN_CENTER_VERTICAL\", \"ESB_ALIGN_TOP\", \"ESB_ALIGN_BOTTOM\"\"ESB_EXACT_FIT\"";
    // Field 2 already hosts a widget, so the arguments have to be checked before the old widget is
    // replaced. ESB_ALIGN_TOP is a valid constant, but not for the horizontal parameter.
    EXPECT_EQ(error_of(widget(), ESB_ALIGN_TOP, ESB_ALIGN_CENTER_VERTICAL, 2), horizontal);
    EXPECT_EQ(error_of(widget(), ESB_ALIGN_CENTER_HORIZONTAL, ESB_ALIGN_LEFT, 2), vertical);
    // The field count is tested first, then horizontal, then vertical.
    EXPECT_EQ(error_of(widget(), ESB_ALIGN_TOP, ESB_ALIGN_LEFT, 7),
              "\nERROR: EnhancedStatusBar has a max of 7 items, you tried to set item #7");
    EXPECT_EQ(error_of(widget(), ESB_ALIGN_TOP, ESB_ALIGN_LEFT, 1), horizontal);
    EXPECT_NE(error_of(widget(), ESB_ALIGN_LEFT, ESB_ALIGN_TOP, -2), "");
    EXPECT_TRUE(hosted);
    EXPECT_EQ(bar->items().size(), 1u);
    // A failed automatic choice has used up its field number.
    EXPECT_NE(error_of(widget(), ESB_ALIGN_TOP, ESB_ALIGN_TOP, -1), "");
    bar->AddWidget(widget());
    // The failed call took field 0, so this widget gets 1. It is last although field 2 is hosted,
    // since the items stand in the order they were added, not by field.
    EXPECT_EQ(bar->items().back().first, 1);
}

// An exact fit takes 2 off the field's width, so a width of 1 would give -1. wxWidgets reads that
// as wxDefaultCoord and keeps the current size, which would leave the widget 40 wide; the result
// has to stop at zero.
TEST_F(StatusBarTest, FieldsNarrowerThanTheirMarginsShrinkTheirWidgetsToNothing) {
    const int widths[7] = {19, -1, -1, -1, -1, 1, 0};
    bar->SetStatusWidths(7, widths);
    wxWindow* fit = widget(wxSize(40, 25));
    wxWindow* centred = widget(wxSize(40, 25));
    bar->AddWidget(fit, ESB_EXACT_FIT, ESB_EXACT_FIT, 6);
    bar->AddWidget(centred, ESB_EXACT_FIT, ESB_ALIGN_CENTER_VERTICAL, 5);
    ovu_test::pump_events();
    for (wxWindow* w : {fit, centred}) {
        EXPECT_GE(w->GetSize().x, 0);
        EXPECT_LT(w->GetSize().x, 2) << "not the old width";
        EXPECT_GE(w->GetSize().y, 0);
    }
}

TEST_F(StatusBarTest, SizeEventsArePassedOnAfterThePass) {
    wxWindow* w = widget();
    bar->AddWidget(w, ESB_ALIGN_LEFT, ESB_ALIGN_TOP, 2);
    wxSizeEvent event(bar->GetSize(), bar->GetId());
    // Called directly and with no pump afterwards, so the position below shows that OnSize lays
    // out at once instead of queueing. The skipped event then still reaches the handlers after
    // this one.
    bar->OnSize(event);
    EXPECT_TRUE(event.GetSkipped());
    wxRect r;
    bar->GetFieldRect(2, r);
    EXPECT_EQ(w->GetPosition(), wxPoint(r.x - 1, r.y));
}

}  // namespace
