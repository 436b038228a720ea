// Pages that join their book as soon as their window exists.
#include "modules/page_placement.h"

#include <stdexcept>

#include "base_test_page.h"

namespace base_test {
namespace {

using modules::base::PagePlacement;

// A page whose construction fails once its window exists and holds a control.
class BrokenPage : public Base {
  public:
    BrokenPage(wxWindow* book, const std::string& module_name) : Base(module_name) {
        create_window(book);
        new wxTextCtrl(this, wxID_ANY, "half made");
        throw std::runtime_error("broken layout");
    }
};

class PagePlacementTest : public PageFixture {
  protected:
    std::vector<wxString> tabs() const {
        std::vector<wxString> texts;
        for (size_t i = 0; i < modules->GetPageCount(); ++i)
            texts.push_back(modules->GetPageText(i));
        return texts;
    }
};

TEST_F(PagePlacementTest, FirstPageMadeOnTheBookJoinsItAtOnceUnselected) {
    add_page("a");
    add_page("c");
    TestPage* page = nullptr;
    TestPage* elsewhere = nullptr;
    {
        PagePlacement placement(*modules, 1, "B & label", consts::TAB_YELLOW);
        elsewhere = new TestPage(frame, "other", false);  // not made on the book
        EXPECT_EQ(placement.placed(), nullptr);
        page = new TestPage(modules, "b");
        EXPECT_EQ(placement.placed(), page);
        // Only the first: a later window on the book stays out of it.
        auto* second = new TestPage(modules, "d", false);
        EXPECT_EQ(modules->FindPage(second), wxNOT_FOUND);
        second->Destroy();
    }
    EXPECT_EQ(tabs(), (std::vector<wxString>{"a", "B & label", "c"}));
    EXPECT_EQ(modules->GetPage(1), page);
    EXPECT_EQ(page->GetLabel(), "B & label");
    EXPECT_EQ(modules->GetPageImage(1), consts::TAB_YELLOW);
    EXPECT_EQ(modules->GetSelection(), 0);
    // The whole page is there: lookups by name find its controls.
    EXPECT_NE(shared_ui::find_window_by_name(page, consts::X0_HOST), nullptr);
    EXPECT_EQ(modules->FindPage(elsewhere), wxNOT_FOUND);
    elsewhere->Destroy();

    // Once the placement is gone, pages are added by their maker alone.
    auto* later = new TestPage(modules, "e", false);
    EXPECT_EQ(modules->FindPage(later), wxNOT_FOUND);
    later->Destroy();
    ovu_test::pump_events();
}

TEST_F(PagePlacementTest, PageThatFailsWhileBeingMadeLeavesTheBookAsItWas) {
    add_page("a");
    {
        PagePlacement placement(*modules, 1, "broken", consts::TAB_GREEN);
        EXPECT_THROW(new BrokenPage(modules, "broken"), std::runtime_error);
        EXPECT_EQ(placement.placed(), nullptr);
    }
    EXPECT_EQ(tabs(), (std::vector<wxString>{"a"}));
    EXPECT_EQ(shared_ui::find_window_by_name(modules, "broken"), nullptr);
    // The book goes on working: a page added and deleted, the old one still selectable.
    add_page("b");
    EXPECT_EQ(tabs(), (std::vector<wxString>{"a", "b"}));
    modules->SetSelection(1);
    EXPECT_TRUE(modules->DeletePage(1));
    EXPECT_EQ(modules->GetSelection(), 0);
}

}  // namespace
}  // namespace base_test
