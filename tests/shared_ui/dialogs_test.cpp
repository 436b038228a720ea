/*
 * Checks that a message too long for the screen is split into a lead, a scrolling list and a
 * closing, and that the box showing it behaves like the toolkit's own. The layout test works on
 * text alone. The others open a real box through message_box, which blocks until the box ends, so
 * a timer or a ModalBox is set up first to look at the box and end it from within its event loop.
 * What they see is copied into local variables, and the checks follow once the box is gone.
 */
#include "shared_ui/dialogs.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <string>

#include "shared_ui/list_message_dialog.h"
#include "support/gui_test.h"
#include "support/modal_box.h"

namespace {

// Builds head followed by count numbered lines, with tail after each of them. Every added line
// brings its own leading line break, so lines_of("Head:", 19) is twenty lines, and a head that
// itself ends in a line break is followed by a blank line.
wxString lines_of(const wxString& head, int count, const wxString& tail = "") {
    wxString text = head;
    for (int i = 1; i <= count; ++i) text += wxString::Format("\nm%d: the reason", i) + tail;
    return text;
}

TEST(MessageLayout, AMessageASmallScreenCannotHoldGoesToAScrollingList) {
    const wxString long_line(wxUniChar('k'), 300);
    // Several rows differ in one detail that decides the split. "Upload failed:" above 150 lines
    // becomes the lead because of its colon, while "Head" does not. A last sentence ending in a
    // full stop becomes the closing when the list lines have none, but stays in the list when they
    // all end in one. The "Lead" row shows that a first paragraph too long to stay in view gives
    // no lead, though its short "x" is still the closing.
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
        // An unsplit message has no parts to compare, so lead and closing in the table count only
        // for split rows.
        if (!c.split) continue;
        EXPECT_EQ(layout.lead, c.lead) << c.name;
        EXPECT_EQ(layout.closing, c.closing) << c.name;
        // Nothing of the message is lost between the lead, the list and the closing, each parted
        // from the list by a blank line or a line break.
        const auto parted = [&](const wxString& part, bool first) {
            // Returns a part together with the separator that was cut off with it, taken from the
            // original message. The blank line is tried first, since a text followed by two line
            // breaks also matches the test for one. For "Upload failed:" the result ends in two
            // breaks when a blank line follows it and in one when the list starts on the next
            // line.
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
    // Bounds the wait: if no modal wxDialog has turned up after ten seconds, the handler sends
    // Escape and seen stays false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    wxTimer timer;
    // Runs inside the event loop of the modal box, as the code after message_box cannot run until
    // the box ends. Ticks that come before the box is open find no modal dialog and simply return.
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
        // Stopped before the box is ended, so that no further tick looks at a dialog that is
        // closing.
        timer.Stop();
        shown->EndModal(wxID_OK);
    });
    // Must start before message_box is called, since that call does not return on its own.
    timer.Start(100);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Owner");
    frame->Show();
    ovu_test::pump_events();
    shared_ui::Dialogs real;
    // The handler ends the dialog with the id wxID_OK, but message_box has to answer with the flag
    // wxOK, which is a different value.
    EXPECT_EQ(real.message_box(message, "Errors", wxOK | wxICON_WARNING, frame), wxOK);
    frame->Destroy();
    timer.Stop();

    // Without the list box the rectangles and the text below were not filled in as expected, so
    // the test stops here.
    ASSERT_TRUE(seen) << "the box was not the scrolling list box";
    EXPECT_LE(box.width, 1024);
    EXPECT_LE(box.height, 768);
    EXPECT_TRUE(box.Contains(ok)) << "OK lies outside the box";
    // The list must run from the first numbered line to the last. That it starts with m1 also
    // shows that the heading was taken out of it and not repeated.
    EXPECT_TRUE(list.Contains("\nm400: the reason"));
    EXPECT_TRUE(list.StartsWith("m1: the reason"));
}

// A text one line too wide for the toolkit's box, as a service's long answer makes it.
const wxString WIDE_TEXT = "System responded with status ERROR: " + wxString(wxUniChar('e'), 250);

// The pixels of an icon, to tell one shown icon from another.
wxImage pixels_of(const wxBitmap& bitmap) { return bitmap.ConvertToImage(); }
// Validity and size are tested first, because the comparison reads width * height * 3 bytes, one
// each for red, green and blue, from both images. Transparency is not compared. Two invalid images
// count as different.
bool same_pixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// A long box takes its icon as the toolkit's own box does, whatever flags its style holds: the
// one its flag names, none for wxICON_NONE, and without a flag a question for a Yes/No box and
// information for any other. No style raises a toolkit assertion.
TEST(MessageBox, ALongBoxShowsTheIconTheToolkitsBoxWouldShow) {
    const struct {
        const char* name;
        long style;
        long icon;  // 0: none shown
    } cases[] = {
        {"no icon flag", wxOK | wxCENTRE, wxICON_INFORMATION},
        {"no icon flag, Yes/No", wxYES_NO, wxICON_QUESTION},
        {"no icon flag, OK/Cancel", wxOK | wxCANCEL, wxICON_INFORMATION},
        {"none", wxOK | wxICON_NONE, 0},
        {"error", wxOK | wxICON_ERROR, wxICON_ERROR},
        {"warning", wxOK | wxICON_WARNING, wxICON_WARNING},
        {"question", wxYES_NO | wxICON_QUESTION, wxICON_QUESTION},
        {"information", wxOK | wxICON_INFORMATION, wxICON_INFORMATION},
        {"error over information", wxOK | wxICON_ERROR | wxICON_INFORMATION, wxICON_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool list = false;
        // Declared inside the loop, so an icon seen in one case cannot carry over into the next.
        // It stays invalid when the box has no window named "icon".
        wxImage shown;
        // The first function looks at the open box and the second ends it. The object must exist
        // before message_box is called, as that call blocks.
        ovu_test::ModalBox box(
            [&](wxDialog& dialog) {
                list = dialog.GetName() == shared_ui::ListMessageDialog::NAME;
                if (auto* icon = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow("icon")))
                    shown = pixels_of(icon->GetBitmap());
            },
            [](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
        shared_ui::Dialogs real;
        real.message_box(WIDE_TEXT, "Completed", c.style, nullptr);
        ASSERT_TRUE(box.seen());
        EXPECT_TRUE(list) << "the box was not the scrolling list box";
        if (c.icon == 0) {
            EXPECT_FALSE(shown.IsOk()) << "an icon is shown";
            // There is no icon to compare with in this case, so the lookup below is skipped.
            continue;
        }
        // The expected picture comes from the toolkit's own art provider, so the test follows the
        // installed theme instead of relying on stored images.
        const wxImage expected =
            pixels_of(wxArtProvider::GetMessageBoxIcon(static_cast<int>(c.icon)));
        // same_pixels returns false for an invalid image, so without this check a missing theme
        // icon would be reported as a wrong one.
        ASSERT_TRUE(expected.IsOk()) << "the toolkit has no such icon to compare with";
        EXPECT_TRUE(same_pixels(shown, expected)) << "another icon is shown";
    }
}

// A long box answers as the toolkit's box does: each button its own answer, and Escape No for a
// Yes/No box without Cancel, Cancel where there is one.
TEST(MessageBox, ALongBoxAnswersAsTheToolkitsBoxDoes) {
    using ovu_test::ModalBox;
    // Each row gives the style, the way the box is ended and the expected answer. Escape is tried
    // with three sets of buttons, because its answer depends on them: No, Cancel or, where OK is
    // the only button, OK.
    const struct {
        const char* name;
        long style;
        std::function<void(wxDialog&)> end;
        int answer;
    } cases[] = {
        {"Yes", wxYES_NO, ModalBox::press(wxID_YES), wxYES},
        {"No", wxYES_NO, ModalBox::press(wxID_NO), wxNO},
        {"Escape of Yes/No", wxYES_NO | wxICON_QUESTION, ModalBox::escape(), wxNO},
        {"No of Yes/No/Cancel", wxYES_NO | wxCANCEL, ModalBox::press(wxID_NO), wxNO},
        {"Escape of Yes/No/Cancel", wxYES_NO | wxCANCEL, ModalBox::escape(), wxCANCEL},
        {"OK", wxOK | wxCANCEL, ModalBox::press(wxID_OK), wxOK},
        {"Cancel", wxOK | wxCANCEL, ModalBox::press(wxID_CANCEL), wxCANCEL},
        {"Escape of OK", wxOK, ModalBox::escape(), wxOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing needs to be looked at here, so the first function is empty and the row's own
        // action ends the box.
        ModalBox box([](wxDialog&) {}, c.end);
        shared_ui::Dialogs real;
        EXPECT_EQ(real.message_box(WIDE_TEXT, "Question", c.style, nullptr), c.answer);
        EXPECT_TRUE(box.seen());
        // Checked apart from the answer, so that a button or key that fails to end the box is told
        // from one that gives the wrong answer.
        EXPECT_FALSE(box.timed_out()) << "the box did not end";
    }
}

// An assistive tool (a screen reader) meets the long box as it meets the toolkit's box: an
// alert, whose text it reads when the box opens.
TEST(MessageBox, ALongBoxIsAnAlertWithItsTextForAScreenReader) {
    const wxString lead = "These modules and documents were left out:";
    // Starts as invalid, so the check on the role fails if the box has no accessible object and
    // the function below returns early.
    AtkRole role = ATK_ROLE_INVALID;
    wxString name, description;
    ovu_test::ModalBox box(
        [&](wxDialog& dialog) {
            AtkObject* accessible = gtk_widget_get_accessible(dialog.GetHandle());
            if (accessible == nullptr) return;
            role = atk_object_get_role(accessible);
            // The accessible object owns these strings, so they are copied while the dialog still
            // exists.
            name = wxString::FromUTF8(atk_object_get_name(accessible));
            description = wxString::FromUTF8(atk_object_get_description(accessible));
        },
        [](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
    shared_ui::Dialogs real;
    // The colon makes the first line the lead and the last sentence becomes the closing, with 40
    // lines in the list between them. The description must therefore begin with the one and end
    // with the other, which shows that a reader gets the text outside the list too.
    real.message_box(lines_of(lead, 40) + "\nNothing else was changed.",
                     "Configuration loaded with errors", wxOK | wxICON_WARNING, nullptr);
    ASSERT_TRUE(box.seen());
    EXPECT_EQ(role, ATK_ROLE_ALERT) << atk_role_get_name(role);
    EXPECT_EQ(name, "Configuration loaded with errors");
    EXPECT_TRUE(description.StartsWith(lead)) << description;
    EXPECT_TRUE(description.EndsWith("Nothing else was changed.")) << description;
}

}  // namespace
