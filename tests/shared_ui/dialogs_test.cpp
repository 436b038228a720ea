#include "shared_ui/dialogs.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <string>

#include "shared_ui/list_message_dialog.h"
#include "support/gui_test.h"

namespace {

wxString lines_of(const wxString& head, int count, const wxString& tail = "") {
    wxString text = head;
    for (int i = 1; i <= count; ++i) text += wxString::Format("\nm%d: the reason", i) + tail;
    return text;
}

TEST(MessageLayout, AMessageASmallScreenCannotHoldGoesToAScrollingList) {
    const wxString long_line(wxUniChar('k'), 300);
    const struct {
        const char* name;
        wxString message;
        bool split;
        wxString lead;
        wxString closing;
    } cases[] = {
        {"short", "Download complete!", false, "", ""},
        {"twenty lines", lines_of("Head:", 19), false, "", ""},
        {"many lines under a short first paragraph", lines_of("Upload failed:\n", 150), true,
         "Upload failed:", ""},
        {"a short question after the list stays in view",
         lines_of("Overwrite?\n", 150) + "\n\nContinue?", true, "Overwrite?", "Continue?"},
        {"a first line that introduces the list stays in view", lines_of("Upload failed:", 150),
         true, "Upload failed:", ""},
        {"many lines, no paragraph, no introduction", lines_of("Head", 150), true, "", ""},
        {"a closing sentence after a list of reasons stays in view",
         lines_of("Nothing was saved, because these modules could not be written:", 30) +
             "\nThe file /tmp/site.zip was not changed.",
         true, "Nothing was saved, because these modules could not be written:",
         "The file /tmp/site.zip was not changed."},
        {"the last reason of a list stays in the list",
         lines_of("These modules and documents were left out:", 30, "."), true,
         "These modules and documents were left out:", ""},
        {"one line wider than a screen", "Key: " + long_line, true, "", ""},
        {"a long first paragraph stays in the list", lines_of("Lead", 5, " " + long_line) + "\n\nx",
         true, "", "x"},
    };
    for (const auto& c : cases) {
        const shared_ui::MessageLayout layout = shared_ui::message_layout(c.message);
        EXPECT_EQ(layout.split, c.split) << c.name;
        if (!c.split) continue;
        EXPECT_EQ(layout.lead, c.lead) << c.name;
        EXPECT_EQ(layout.closing, c.closing) << c.name;
        // Nothing of the message is lost between the lead, the list and the closing, each parted
        // from the list by a blank line or a line break.
        const auto parted = [&](const wxString& part, bool first) {
            if (part.empty()) return wxString();
            const wxString blank = first ? part + "\n\n" : "\n\n" + part;
            const bool by_blank = first ? c.message.StartsWith(blank) : c.message.EndsWith(blank);
            return by_blank ? blank : first ? part + "\n" : "\n" + part;
        };
        EXPECT_EQ(parted(layout.lead, true) + layout.list + parted(layout.closing, false),
                  c.message)
            << c.name;
    }
}

TEST(MessageBox, AMessageOfManyLinesFitsTheScreenAndShowsEveryLine) {
    const wxString message = lines_of("Configuration loaded with errors:\n", 400);
    wxRect box, display, ok;
    wxString list;
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* shown = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                shown = dialog;
        if (shown == nullptr) {
            // A box the toolkit draws itself is no window of ours: Escape ends it, so the test
            // fails rather than waits.
            if (std::chrono::steady_clock::now() > deadline) {
                timer.Stop();
                wxUIActionSimulator().Char(WXK_ESCAPE);
            }
            return;
        }
        seen = shown->GetName() == shared_ui::ListMessageDialog::NAME;
        box = shown->GetScreenRect();
        display = wxDisplay(shown).GetGeometry();
        if (auto* button = shown->FindWindow(wxID_OK)) ok = button->GetScreenRect();
        if (auto* text = dynamic_cast<wxTextCtrl*>(shown->FindWindow("list")))
            list = text->GetValue();
        timer.Stop();
        shown->EndModal(wxID_OK);
    });
    timer.Start(100);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Owner");
    frame->Show();
    ovu_test::pump_events();
    shared_ui::Dialogs real;
    EXPECT_EQ(real.message_box(message, "Errors", wxOK | wxICON_WARNING, frame), wxOK);
    frame->Destroy();
    timer.Stop();

    ASSERT_TRUE(seen) << "the box was not the scrolling list box";
    EXPECT_LE(box.width, 1024);
    EXPECT_LE(box.height, 768);
    EXPECT_TRUE(box.Contains(ok)) << "OK lies outside the box";
    EXPECT_TRUE(list.Contains("\nm400: the reason"));
    EXPECT_TRUE(list.StartsWith("m1: the reason"));
}

}  // namespace
