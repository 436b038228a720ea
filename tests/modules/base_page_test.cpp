// The page itself: construction, its logger, its tab, its layout and its validators.
#include <regex>

#include "base_test_page.h"

namespace base_test {
namespace {

namespace log = vorpel_helpers::log;

using BasePage = PageFixture;

TEST_F(BasePage, FreshPageState) {
    // A plain Base with an empty name gets no logger, so code that logs needs a named page.
    Base plain("");
    EXPECT_EQ(plain.name, "");
    EXPECT_EQ(plain.logger, nullptr);
    EXPECT_EQ(plain.i_log_level, 20);
    EXPECT_TRUE(plain.defaults.empty());
    EXPECT_TRUE(plain.second_glance.empty());
    EXPECT_TRUE(plain.unused_data.empty());
    EXPECT_TRUE(plain.unused_tags().empty());
    EXPECT_TRUE(plain.downstream_modules.empty());
    EXPECT_FALSE(plain.lane_panel_class);
    EXPECT_EQ(plain.ancestor, nullptr);
}

TEST_F(BasePage, PageLoggerIsNamedAfterTheModuleAndLosesOnlyItsOwnHandlers) {
    log::Logger& main_log = log::get_logger();
    // A copy taken before the page exists, to show afterwards that the main logger's handlers were
    // neither added to nor removed.
    const auto main_handlers = main_log.handlers();
    log::Logger& other = log::get_logger("other_module");
    // An unrelated logger with one handler would expose a cleanup that swept every logger.
    other.add_handler(std::make_shared<log::ConsoleHandler>());
    {
        TestPage* page = add_page("rcv7");
        ASSERT_NE(page->logger, nullptr);
        EXPECT_EQ(page->logger, &log::get_logger("rcv7"));
        EXPECT_EQ(page->logger->handlers().size(), 2u);  // console and main log file
        EXPECT_FALSE(page->logger->propagate());
        EXPECT_EQ(page->class_name(), "TestPage");
        // Deleting the tab destroys the page, so page must not be used after this. The logger
        // outlives it and is fetched again by name below.
        modules->DeletePage(0);
    }
    EXPECT_TRUE(log::get_logger("rcv7").handlers().empty());
    EXPECT_EQ(other.handlers().size(), 1u);
    EXPECT_EQ(main_log.handlers(), main_handlers);
    // Loggers last beyond a single test, so the handler added above is taken off again.
    log::remove_handlers(other);
}

TEST_F(BasePage, PageLoggerWritesIntoTheMainLogFileInThePageFormat) {
    // The main log lies under the working folder, wherever the program folder is.
    ovu_test::TempDir working;
    {
        // The log path is relative, so the working folder has to change before the page opens its
        // log. Leaving the block destroys the page first and then restores the folder, all before
        // the file is read.
        ovu_test::ScopedCwd cwd(working.path());
        Base page("rcvlog");
        page.logger->critical("hello");
    }
    const std::string text = ovu_test::read_file(working / "logs/ovu.log");
    // The name is padded: six letters and ten blanks put the level at column 17 of this part.
    // regex_match must cover the whole file, so a second log line would fail the test too.
    const std::regex line(
        R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} rcvlog {10}CRITICAL \[base_page_test.cpp: [0-9]+\] hello\n)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(BasePage, GetPageNumFindsTheFirstTabShowingTheLabel) {
    TestPage* first = add_page("rcv1", "Same");
    add_page("rcv2", "Same");
    // The ampersand must not keep the page from finding its tab.
    TestPage* amp = add_page("rcv3", "R&D");
    EXPECT_EQ(first->get_page_num(modules), 0);
    EXPECT_EQ(amp->get_page_num(modules), 2);
    // A notebook without pages gives no number instead of an error.
    wxNotebook empty(frame, wxID_ANY);
    EXPECT_EQ(first->get_page_num(&empty), std::nullopt);
}

TEST_F(BasePage, BuiltPageHasNamedControlsAndCaptionsInItsBoxes) {
    TestPage* page = add_page("rcv1");
    for (const char* key : {"host", "port", "gateway", "passw", "mode", "typ", "save", "start",
                            "count", "ratio", "offsets"}) {
        wxWindow* ctl = control<>(page, key);
        wxWindow* caption = control<wxStaticText>(page, std::string("label_") + key);
        EXPECT_EQ(ctl->GetParent(), caption->GetParent()) << key;
        // The builders make a control the child of its static box, not of the page, so the page is
        // two steps up. Code that walks only the page's direct children misses these controls.
        EXPECT_TRUE(dynamic_cast<wxStaticBox*>(ctl->GetParent())) << key;
        EXPECT_EQ(ctl->GetParent()->GetParent(), page) << key;
    }
    EXPECT_EQ(control<>(page, "lane_modules")->GetParent()->GetName(), "lanes");
    // The row is built from 0 to 3 with both ends included, which makes four boxes.
    EXPECT_EQ(page->lane_boxes.size(), 4u);
}

// Each validator's verdicts, as the colour of a field bound to it.
TEST_F(BasePage, ValidatorsColourTheirFields) {
    TestPage* page = add_page("rcv1");
    struct Case {
        const char* field;
        std::string text;
        bool valid;
    };
    // An empty text passes for gateway but not for host, though both use on_ip_box. Integers may
    // have a sign and blanks around them, a port may not have blanks and ends at 65535, and thirty
    // nines are too large for count. A ratio of 1e999 passes although it exceeds the range of a
    // double.
    const std::vector<Case> cases = {
        {"passw", "", true},
        {"passw", " any text ", true},
        {"count", "", true},
        {"count", "+7", true},
        {"count", " 42 ", true},
        {"count", "4.2", false},
        {"count", " ", false},
        {"count", std::string(30, '9'), false},
        {"ratio", "-Infinity", true},
        {"ratio", "1e999", true},
        {"ratio", ".", false},
        {"ratio", "1,5", false},
        {"port", "", false},
        {"port", "00080", true},
        {"port", "65536", false},
        {"port", " 80", false},
        {"offsets", "1,,2", true},
        {"offsets", "1,2,", true},
        {"offsets", "--5", false},
        {"offsets", "1, 2", false},
        {"host", "001.002.003.004", true},
        {"host", "", false},
        {"host", "1.2.3.", false},
        {"gateway", "", true},
        {"gateway", " ", false},
        {"gateway", "1.2.3.4", true},
    };
    for (const Case& c : cases) {
        auto* field = control<wxTextCtrl>(page, c.field);
        // ChangeValue raises no event, so the validator does not see the placeholder. It makes the
        // next SetValue a real change, even when the case's text is empty.
        field->ChangeValue("placeholder");
        field->SetValue(c.text);  // as typing does, the change runs the validator
        EXPECT_EQ(is_white(field), c.valid) << c.field << " \"" << c.text << "\"";
        EXPECT_EQ(is_red(field), !c.valid) << c.field << " \"" << c.text << "\"";
    }
}

TEST_F(BasePage, FieldWithoutValidatorKeepsTheDefaultColour) {
    TestPage* page = add_page("rcv1");
    auto* outside = control<wxTextCtrl>(page, "outside");
    // The default colour depends on the platform's theme, so the field is compared with itself and
    // not with white.
    const wxColour before = outside->GetBackgroundColour();
    outside->SetValue("x");
    EXPECT_EQ(outside->GetBackgroundColour(), before);
}

}  // namespace
}  // namespace base_test
