/*
 * Checks that windows are found by name or by label without mixing the two, and that the requiring
 * lookup throws where the plain one returns null.
 */
#include "shared_ui/find_window.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

TEST(FindWindow, MatchesNamesNeverLabels) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "page");
    auto* add = new wxButton(panel, wxID_ANY, "rcv1", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button_add");
    EXPECT_EQ(shared_ui::find_window_by_name(frame, "button_add"), add);
    // The button's label must not be taken for a name.
    EXPECT_EQ(shared_ui::find_window_by_name(frame, "rcv1"), nullptr);
    EXPECT_EQ(&shared_ui::require_window<wxPanel>(frame, "page"), panel);
    // A window of this name exists but is a button, not a wxPanel; a wrong type is reported with
    // the same exception as a missing name.
    EXPECT_THROW(shared_ui::require_window<wxPanel>(frame, "button_add"),
                 shared_ui::WindowNotFound);
    EXPECT_THROW(shared_ui::require_window<wxPanel>(frame, "missing"), shared_ui::WindowNotFound);
    frame->Destroy();
}

TEST(FindWindow, LabelLookupMatchesLabelsNeverNames) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
    // The panel's name equals the button's label, and the panel is met first on the way down, so a
    // search that also compared names would return the panel.
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "Make custom");
    auto* button = new wxButton(panel, wxID_ANY, "Make custom", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    EXPECT_EQ(shared_ui::find_window_by_label(frame, "Make custom"), button);
    EXPECT_EQ(shared_ui::find_window_by_label(frame, "button"), nullptr);
    EXPECT_EQ(shared_ui::find_window_by_label(frame, "missing"), nullptr);
    EXPECT_EQ(shared_ui::find_window_by_label(nullptr, "t"), nullptr);
    frame->Destroy();
}

}  // namespace
