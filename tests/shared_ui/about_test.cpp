/*
 * Opens real About boxes owned by a frame that is not shown, and reads the outcome from their
 * widgets. The fixture installs scripted dialogs, so following a link adds to their launched list
 * instead of opening anything. The tests call about, find the boxes among the frame's children and
 * go through the rows of a box by position, which makes the order of the rows part of what is
 * checked. The last test needs no fixture: it covers the picture height, the mail text and the log
 * record that init leaves.
 */
#include "shared_ui/about.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <memory>

#include "fakes/update_server.h"
#include "support/gui_test.h"
#include "support/test_paths.h"

namespace {

using helpers::consts::Contact;
using shared_ui::about::about;
namespace log = vorpel_helpers::log;

// Each contact takes two rows in the box, a caption and a link. With the picture, text, changelog
// link, line and Close button, that makes 5 + 2 * 2 = 9 rows.
constexpr Contact AUTHORS[] = {{"Created by:", "dev@example.org"},
                               {"Maintained by:", "care@example.org"}};

// The frame owns the boxes, and wxWidgets deletes the frame after Destroy. dialogs is a borrowed
// pointer to the object handed to set_dialogs, valid until TearDown replaces it.
class AboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Image handlers are registered for the whole process, so a later test in the same run
        // finds them already there. They are needed both to write the icons and to read them.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        auto scripted = std::make_unique<ovu_test::ScriptedDialogs>();
        // The raw pointer is taken before the move, which leaves scripted empty.
        dialogs = scripted.get();
        shared_ui::set_dialogs(std::move(scripted));
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy is carried out while events are handled, so the pump lets the frame and its
        // boxes go while the scripted dialogs are still installed.
        ovu_test::pump_events();
        shared_ui::set_dialogs(nullptr);
    }
    // Writes a blank PNG of the given size and returns its path. The size is part of the file
    // name, so icons of different sizes in one test do not overwrite each other.
    std::string icon(int w, int h) {
        const auto path = dir / ("icon" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        wxImage(w, h).SaveFile(path.string(), wxBITMAP_TYPE_PNG);
        return path.string();
    }
    // Gives the boxes in the order they were created, shown or hidden, because children are
    // appended to the frame's list. The tests rely on this when they take boxes[0] as the first
    // and back() as the newest.
    std::vector<wxDialog*> about_boxes() const {
        std::vector<wxDialog*> out;
        for (wxWindow* child : frame->GetChildren()) {
            if (auto* d = dynamic_cast<wxDialog*>(child)) out.push_back(d);
        }
        return out;
    }
    // The windows of the dialog's sizer, top to bottom (spacers left out).
    static std::vector<wxWindow*> rows(wxDialog* dlg) {
        std::vector<wxWindow*> out;
        for (wxSizerItem* item : dlg->GetSizer()->GetChildren()) {
            if (item->IsWindow()) out.push_back(item->GetWindow());
        }
        return out;
    }

    ovu_test::TempDir dir;
    wxFrame* frame = nullptr;
    ovu_test::ScriptedDialogs* dialogs = nullptr;
};

TEST_F(AboutTest, ShowsNameVersionToolsLinksAndContacts) {
    about(frame, "ZeLVO Quillon", "http://example.org/changelog", "3.7.1", icon(64, 48), AUTHORS);
    const auto boxes = about_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    wxDialog* dlg = boxes[0];
    EXPECT_TRUE(dlg->IsShown());
    // The box is not modal, so about returns while it is still open and the test can go on to
    // inspect it.
    EXPECT_FALSE(dlg->IsModal());
    EXPECT_EQ(dlg->GetTitle(), "About");
    EXPECT_FALSE(dlg->HasFlag(wxRESIZE_BORDER));

    const auto r = rows(dlg);
    ASSERT_EQ(r.size(), 9u);
    auto* picture = dynamic_cast<wxStaticBitmap*>(r[0]);
    ASSERT_TRUE(picture);
    // The width is brought to 50 and the height follows: 48 / 64 * 50 = 37.5, cut to 37.
    EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(50, 37));

    const wxString text = dynamic_cast<wxStaticText&>(*r[1]).GetLabel();
    const wxArrayString lines = wxSplit(text, '\n');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ZeLVO Quillon 3.7.1 (x64)");
    // The pattern fixes just the shape, two words and a dotted version, so the test does not
    // depend on the compiler that built it.
    EXPECT_TRUE(lines[1].Matches("Written using * *.*.*")) << lines[1];
    EXPECT_EQ(lines[2], "GUI created using " + wxGetLibraryVersionInfo().GetVersionString());

    auto& changelog = dynamic_cast<wxHyperlinkCtrl&>(*r[2]);
    EXPECT_EQ(changelog.GetLabel(), "changelog");
    EXPECT_EQ(changelog.GetURL(), "http://example.org/changelog");
    EXPECT_TRUE(dynamic_cast<wxStaticLine*>(r[3]));
    EXPECT_EQ(dynamic_cast<wxStaticText&>(*r[4]).GetLabel(), "Created by:");
    EXPECT_EQ(dynamic_cast<wxHyperlinkCtrl&>(*r[5]).GetLabel(), "dev@example.org");
    EXPECT_EQ(dynamic_cast<wxStaticText&>(*r[6]).GetLabel(), "Maintained by:");
    EXPECT_EQ(dynamic_cast<wxHyperlinkCtrl&>(*r[7]).GetLabel(), "care@example.org");
    auto& close = dynamic_cast<wxButton&>(*r[8]);
    EXPECT_EQ(close.GetId(), wxID_OK);
    EXPECT_EQ(close.GetLabel(), "Close");
}

TEST_F(AboutTest, LinksOpenTheChangelogAndLogMailOnThisSystem) {
    about(frame, "App", "http://example.org/changelog", "1.0", icon(16, 16), AUTHORS);
    const auto r = rows(about_boxes().at(0));
    // Capturing starts after the box is built, so the warning compared below can come only from
    // the clicks.
    ovu_test::LogCapture log_capture;
    // Hands the link event straight to the control's handlers, so no mouse, focus or mapped window
    // is needed.
    auto click = [](wxWindow* w) {
        auto& link = dynamic_cast<wxHyperlinkCtrl&>(*w);
        wxHyperlinkEvent event(&link, link.GetId(), link.GetURL());
        link.GetEventHandler()->ProcessEvent(event);
    };
    click(r[2]);
    ASSERT_EQ(dialogs->launched.size(), 1u);
    EXPECT_EQ(dialogs->launched[0], "http://example.org/changelog");
    click(r[5]);
    EXPECT_EQ(dialogs->launched.size(), 1u) << "nothing opened for mail here";
    EXPECT_EQ(log_capture.messages(log::WARNING),
              std::vector<std::string>{"Sending e-mail not implemented for " +
                                       shared_ui::about::os_name()});
}

TEST_F(AboutTest, EmptyAuthorsAndSeparateBoxesThatCloseOnTheirOwn) {
    about(frame, "App", "http://c", "1.0", icon(48, 64), {});
    about(frame, "App", "http://c", "1.0", icon(50, 29), AUTHORS);
    ovu_test::pump_events();  // both are mapped before one is closed
    const auto boxes = about_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    const auto r = rows(boxes[0]);
    // Without contacts the two caption and link pairs are gone and the button follows the line
    // directly, as row 4.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(dynamic_cast<wxStaticLine*>(r[3]));
    EXPECT_TRUE(dynamic_cast<wxButton*>(r[4]));
    // Here the icon is taller than wide: 64 / 48 * 50 = 66.67, cut to 66.
    EXPECT_EQ(dynamic_cast<wxStaticBitmap&>(*r[0]).GetBitmap().GetSize(), wxSize(50, 66));
    EXPECT_EQ(dynamic_cast<wxStaticBitmap&>(*rows(boxes[1])[0]).GetBitmap().GetSize(),
              wxSize(50, 28));

    // The press is built by hand with the Close button's id, wxID_OK. As a command event it
    // travels up from the button to the dialog.
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(r[4]);
    r[4]->GetEventHandler()->ProcessEvent(press);
    ovu_test::pump_events();
    EXPECT_FALSE(boxes[0]->IsShown());
    EXPECT_TRUE(boxes[1]->IsShown());
    boxes[1]->Close();  // the title bar's close box
    ovu_test::pump_events();
    EXPECT_FALSE(boxes[1]->IsShown());
    EXPECT_EQ(about_boxes().size(), 2u) << "a closed box is hidden, not destroyed";

    about(frame, "App", "http://c", "1.0", icon(16, 16), AUTHORS);
    ovu_test::pump_events();
    // The two closed boxes are still children of the frame, so the new one is the last of three.
    wxDialog* third = about_boxes().back();
    ASSERT_TRUE(third->IsShown());
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(third);
    third->GetEventHandler()->ProcessEvent(escape);
    ovu_test::pump_events();
    EXPECT_FALSE(third->IsShown()) << "Escape ends the box like Close";
}

TEST_F(AboutTest, UnreadableIconFailsBeforeAnyDialog) {
    ovu_test::write_file(dir / "bad.png", "not a picture");
    // Two failures are covered, a file that is no picture and one that does not exist. Both must
    // throw before a dialog is created, since a box left behind would show up among the frame's
    // children below.
    EXPECT_THROW(about(frame, "App", "http://c", "1.0", (dir / "bad.png").string(), AUTHORS),
                 std::runtime_error);
    EXPECT_THROW(about(frame, "App", "http://c", "1.0", (dir / "none.png").string(), AUTHORS),
                 std::runtime_error);
    ovu_test::pump_events();
    EXPECT_TRUE(about_boxes().empty());
}

TEST(AboutTexts, PictureHeightMailAndDeprecation) {
    // 29 / 50 has no exact binary form; multiplied by 50 as a double it falls just below 29 and is
    // cut to 28. Rounding, or multiplying before dividing, would give 29 and change the result.
    EXPECT_EQ(shared_ui::about::picture_height(50, 29), 28);
    EXPECT_EQ(shared_ui::about::picture_height(64, 48), 37);
    EXPECT_EQ(shared_ui::about::picture_height(16, 16), 50);
    // The spaces of the name, version and body are expected as they are, not percent-encoded.
    EXPECT_EQ(shared_ui::about::mail_text("a@b.c", "App X", "1.0 beta"),
              "mailto:a@b.c?subject=App X 1.0 beta&body=Please describe your problem/suggestion. "
              "If reporting a bug, include the log file (found in logs folder of the "
              "application). Screenshots also appreciated (if applicable). You may delete this.");
    ovu_test::LogCapture log_capture;
    shared_ui::about::init("x", "y");
    const auto records = log_capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].filename, "about_test.cpp") << "attributed to the caller";
}

}  // namespace
