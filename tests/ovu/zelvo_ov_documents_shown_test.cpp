// Loading a configuration into the shown main window through Menu > Load, with the real receive
// and custom pages and enough modules for the progress window: every page and every lane tab
// has its controls right after the load, holding the loaded values, also when a load replaces
// the pages of an earlier one.
#include <wx/menu.h>
#include <wx/stc/stc.h>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"

namespace documents_test {

namespace ca = helpers::conf_archive;

// Drives the window through its own menu handler, then compares two lists of text lines: one read
// from the live controls, one computed from the round number. A missing control becomes a line of
// its own, so the failure names the page it belongs to.
class ShownWindowLoad : public DocumentsFixture {
  protected:
    // Both counts feed archive() and expected(), so a change here reaches the two sides together.
    // The index is the last part of the host address, so RECEIVE has to stay within 256.
    static constexpr int RECEIVE = 16;
    static constexpr int CUSTOM = 8;

    void SetUp() override {
        // Set ahead of the base SetUp, so the flag already holds when that runs.
        keep_real_pages = true;
        DocumentsFixture::SetUp();
        window->Show();
        pump();
    }

    // A set whose values depend on `round`, so a second load shows new values.
    std::string archive(int round) {
        std::string acquisition = "[DEFAULT]\nlog_level = 30\n";
        std::string custom = "[DEFAULT]\n";
        for (int i = 0; i < RECEIVE; ++i)
            acquisition += "[rcv" + std::to_string(i) + "]\ntype = \"comark\"\nhost = \"" +
                           host(round, i) + "\"\nport = " + std::to_string(port(round, i)) +
                           "\nlanes = [1, 2, 3]\noffset = {1 = [" + std::to_string(round) +
                           "], 2 = [" + std::to_string(i) + "], 3 = [-1]}\n";
        for (int i = 0; i < CUSTOM; ++i)
            custom +=
                "[c" + std::to_string(i) + "]\nsetting = " + std::to_string(round * 100 + i) + "\n";
        const std::vector<ca::Entry> entries = {
            {"global.toml", "[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\nsites_path = \"S\"\n"},
            {"acquisition.toml", acquisition},
            {"special.toml", custom}};
        const auto path = (dir / ("set" + std::to_string(round) + ".zip")).string();
        ovu_test::write_file(path, ca::archive_bytes(entries, 1'700'000'000));
        return path;
    }
    static std::string host(int round, int i) {
        return "10." + std::to_string(round) + ".0." + std::to_string(i);
    }
    static int port(int round, int i) { return 9000 + 100 * round + i; }

    void load(const std::string& path) {
        // Queued before the event is sent, because ProcessWindowEvent runs the handler before it
        // returns and the file choice is needed in there.
        dialogs->files.push_back(to_wx(path));
        wxMenuBar* bar = window->GetMenuBar();
        const int id = bar->FindMenuItem(consts::MENU_MENU, "Load");
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent event(wxEVT_MENU, id);
        window->ProcessWindowEvent(event);
        pump();
    }

    std::string text(wxWindow& scope, const char* name) {
        // Searching for wxTextEntry matches text controls and combo boxes alike, as both derive
        // from it.
        auto* entry = shared_ui::find_typed<wxTextEntry>(&scope, name);
        return entry == nullptr ? "(no control " + std::string(name) + ")"
                                : from_wx(entry->GetValue());
    }

    // What the pages of round `round` show, one line per page and lane tab, and the lines
    // expected.
    std::vector<std::string> shown() {
        std::vector<std::string> lines;
        for (Base* page : pages()) {
            const std::string name = from_wx(page->GetName());
            if (page->class_name() == "CustomPanel") {
                auto* editor = shared_ui::find_typed<wxStyledTextCtrl>(page, "data");
                lines.push_back(name + " " + (editor ? from_wx(editor->GetText()) : "(no text)"));
                continue;
            }
            lines.push_back(name + " " + text(*page, consts::X0_HOST) + ":" +
                            text(*page, consts::X0_PORT));
            auto* lanes = shared_ui::find_typed<wxNotebook>(page, consts::LANE_MODULES);
            if (lanes == nullptr) {
                lines.push_back(name + " (no lane tabs)");
                continue;
            }
            // The offset control has the same name on each lane tab, so the search starts from the
            // tab's own window and not from the page.
            for (std::size_t i = 0; i < lanes->GetPageCount(); ++i)
                lines.push_back(name + " " + from_wx(lanes->GetPageText(i)) + " " +
                                text(*lanes->GetPage(i), consts::X0_OFFSET));
        }
        return lines;
    }
    static std::vector<std::string> expected(int round) {
        std::vector<std::string> lines;
        for (int i = 0; i < RECEIVE; ++i) {
            const std::string name = "rcv" + std::to_string(i);
            lines.push_back(name + " " + host(round, i) + ":" + std::to_string(port(round, i)));
            lines.push_back(name + " Lane 1 " + std::to_string(round));
            lines.push_back(name + " Lane 2 " + std::to_string(i));
            lines.push_back(name + " Lane 3 -1");
        }
        // The archive's text has no module_type; the editor shows it as a first line, taken from
        // the document name special.toml.
        for (int i = 0; i < CUSTOM; ++i)
            lines.push_back("c" + std::to_string(i) + " module_type = \"special\"\nsetting = " +
                            std::to_string(round * 100 + i) + "\n");
        return lines;
    }

    ovu_test::TempDir dir;
};

TEST_F(ShownWindowLoad, EveryPageAndLaneTabHoldsItsValuesAfterLoadAndAfterReplacing) {
    // Both rounds use the same window, so the second load has to replace 24 existing pages.
    for (const int round : {1, 2}) {
        load(archive(round));
        // Checked first, so a failed load reports its message instead of a long list difference.
        // The streamed text is evaluated only on failure, when messages[0] exists.
        ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
        EXPECT_EQ(shown(), expected(round)) << "round " << round;
        EXPECT_TRUE(modules().IsShown());
        EXPECT_EQ(modules().GetSelection(), 0);
    }
}

}  // namespace documents_test
