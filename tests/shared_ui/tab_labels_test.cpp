#include "shared_ui/tab_labels.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "shared_ui/notebook.h"
#include "support/gui_test.h"

namespace {

namespace tab_labels = shared_ui::tab_labels;

// Labels whose "&" a toolkit could take for a mnemonic, a tab character and letters beyond
// ASCII: each tab shows its label as it is (GTK's GetPageText returns the shown text), and the
// label read back is the label given.
const wxString LABELS[] = {"In&Out", "&&",       "R&D&",  "a&",   "&",
                           "&x",     "Lab(&&A)", "Väg_Ω", "a\tb", "plain"};

class TabLabels : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs");
        book = new shared_ui::Notebook(frame, wxID_ANY);
        frame->Show();
        ovu_test::pump_events();
    }
    void TearDown() override {
        frame->Destroy();
        ovu_test::pump_events();
    }
    wxFrame* frame = nullptr;
    wxNotebook* book = nullptr;
};

TEST_F(TabLabels, InsertedAndRelabelledTabsShowAndGiveTheirLabel) {
    for (const wxString& label : LABELS) {
        SCOPED_TRACE(label.utf8_string());
        auto* page = new wxPanel(book);
        ASSERT_TRUE(tab_labels::insert_page(*book, 0, *page, label, false, -1));
        EXPECT_EQ(book->GetPageText(0), label);
        EXPECT_EQ(page->GetLabel(), label);
        EXPECT_EQ(tab_labels::label(*book, 0), label);
        EXPECT_EQ(tab_labels::find_label(*book, label), 0u);
    }
    // Relabelling each tab with the label of another.
    const std::size_t count = book->GetPageCount();
    for (std::size_t i = 0; i < count; ++i) {
        const wxString& label = LABELS[i];
        SCOPED_TRACE(label.utf8_string());
        wxWindow& page = *book->GetPage((i + 3) % count);
        tab_labels::set_label(*book, page, label);
        const auto at = static_cast<std::size_t>(book->FindPage(&page));
        EXPECT_EQ(book->GetPageText(at), label);
        EXPECT_EQ(page.GetLabel(), label);
        EXPECT_EQ(tab_labels::label(*book, at), label);
    }
    // Appended at the end; a page outside the book is only labelled.
    auto* last = new wxPanel(book);
    ASSERT_TRUE(tab_labels::add_page(*book, *last, "End&", true, -1));
    EXPECT_EQ(book->GetPageText(count), "End&");
    EXPECT_EQ(book->GetSelection(), static_cast<int>(count));
    auto* outside = new wxPanel(frame);
    tab_labels::set_label(*book, *outside, "Out&side");
    EXPECT_EQ(outside->GetLabel(), "Out&side");
    EXPECT_EQ(book->GetPageCount(), count + 1);
    EXPECT_EQ(tab_labels::label(*book, count + 1), "");
    EXPECT_FALSE(tab_labels::find_label(*book, "Out&side"));
}

}  // namespace
