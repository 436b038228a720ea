// Ordinary use of the shown main window with its real pages (the New box, New, a Download of
// either form from the fake service) makes no toolkit call on a page or window that is not
// where the call expects it: GTK and GDK log no CRITICAL.
#include "support/toolkit_criticals.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <chrono>

#include "config.h"
#include "fakes/fake_service.h"
#include "helpers/thread_registry.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"
#include "shared_ui/list_message_dialog.h"
#include "support/modal_box.h"

namespace {

using namespace ovu_test;
using namespace std::chrono_literals;
namespace consts = helpers::consts;
using shared_ui::from_wx;
using Texts = std::vector<std::string>;

class ToolkitCriticalsTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        write_file(conf(), ovu_conf(""));
        config::reset();
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        shared = window->shared;
        shared->link_times.timeout = 5s;
        shared->link_times.short_timeout = 5s;
        shared->update_status([this](ovu::StatusDict& status) {
            status.ip = "127.0.0.1";
            status.communication = fake.port_text();
        });
        window->Show();
        shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).SetSelection(1);
        pump_events(20);
    }
    void TearDown() override {
        shared->request_stop();
        helpers::thread_registry::registry().join_all(5s);
        config::reset();
        StartupFixture::TearDown();
    }

    wxWindow& new_box_pane() {
        return shared_ui::require_window<wxWindow>(window, consts::PANE_CONF_TOP_LEFT);
    }
    void press(const char* label) {
        auto* button =
            dynamic_cast<wxButton*>(shared_ui::find_window_by_label(&new_box_pane(), label));
        ASSERT_NE(button, nullptr) << label;
        wxCommandEvent pressed(wxEVT_BUTTON, button->GetId());
        pressed.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(pressed);
        pump_events();
    }
    // "Add" once for every kind the New box offers, then "Make custom".
    void add_every_kind() {
        auto& kinds = shared_ui::require_window<wxComboBox>(&new_box_pane(), consts::MAIN_NEW_TYPE);
        for (unsigned i = 0; i < kinds.GetCount(); ++i) {
            kinds.SetSelection(static_cast<int>(i));
            press("Add");
        }
        press("Make custom");
    }
    void download(int form) {
        fake.set_form(form);
        shared->alive = true;
        window->on_download();
        pump_events();
    }
    Texts page_names() {
        Texts out;
        for (auto* page : ovu::module_pages::pages(*window))
            out.push_back(from_wx(page->GetName()));
        return out;
    }
    Texts captions_seen() {
        Texts out;
        for (const auto& m : dialogs->messages) out.push_back(from_wx(m.caption));
        return out;
    }

    FakeService fake;
    ovu::ZelvoOv* window = nullptr;
    std::shared_ptr<ovu::SharedState> shared;
};

TEST_F(ToolkitCriticalsTest, NewBoxNewAndDownloadLogNoCritical) {
    ToolkitCriticals criticals;
    const auto step = [&](const char* what, const std::function<void()>& act) {
        const std::size_t before = criticals.messages.size();
        act();
        const Texts logged(criticals.messages.begin() + static_cast<long>(before),
                           criticals.messages.end());
        EXPECT_TRUE(logged.empty())
            << what << ": " << logged.size() << " criticals, first " << logged.front();
    };

    step("New box", [&] { add_every_kind(); });
    EXPECT_EQ(page_names().size(), 13u);
    step("New", [&] { window->on_new(); });
    EXPECT_TRUE(page_names().empty());
    step("New box again", [&] { add_every_kind(); });
    step("form-4 download over the New box's pages", [&] { download(4); });
    EXPECT_EQ(page_names().size(), 7u);
    step("form-5 download over a form-4 configuration", [&] { download(5); });
    EXPECT_FALSE(page_names().empty());
    step("form-5 download again", [&] { download(5); });
    step("New after a download", [&] { window->on_new(); });
    EXPECT_TRUE(page_names().empty());
    // The sample configuration links to modules it lacks: those boxes come besides.
    const Texts captions = captions_seen();
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Success!"), 3);
}

// An assistive tool (a screen reader) reads the name, states and place of every tab that closes.
// GTK tells it after the page has left, so each removal has to leave the toolkit nothing to look
// up for a tab that is gone: deleting one module, New, a download over the pages, a page's lane
// notebook going with its page, and closing the window.
TEST_F(ToolkitCriticalsTest, ClosedTabsReadByAnAssistiveToolLogNoCritical) {
    auto& book = shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    AccessibilityReader reader(book.GetHandle());
    ASSERT_TRUE(reader.watching());
    ToolkitCriticals criticals;

    add_every_kind();
    const std::size_t added = page_names().size();
    window->on_delete_module();
    EXPECT_EQ(page_names().size(), added - 1);
    download(4);
    const std::size_t downloaded = page_names().size();
    wxNotebook* lanes = nullptr;
    for (std::size_t i = 0; i < book.GetPageCount() && lanes == nullptr; ++i) {
        auto* found = dynamic_cast<wxNotebook*>(
            shared_ui::find_window_by_name(book.GetPage(i), consts::LANE_MODULES));
        if (found != nullptr && found->GetPageCount() > 0) lanes = found;
    }
    ASSERT_NE(lanes, nullptr) << "no page of the download has lanes";
    int lane_removals = 0;
    {
        AccessibilityReader lane_reader(lanes->GetHandle());
        ASSERT_TRUE(lane_reader.watching());
        window->on_new();
        lane_removals = lane_reader.removals;
    }
    EXPECT_GT(lane_removals, 0);
    EXPECT_EQ(reader.removals, static_cast<int>(1 + (added - 1) + downloaded));
    add_every_kind();
    EXPECT_TRUE(criticals.messages.empty())
        << criticals.messages.size() << " criticals, first " << criticals.messages.front();

    // Closing the window takes every page of every notebook with it.
    auto& main_book = shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN);
    AccessibilityReader main_reader(main_book.GetHandle());
    window->Destroy();
    window = nullptr;
    pump_events();
    EXPECT_GT(main_reader.removals, 0);
    EXPECT_TRUE(criticals.messages.empty())
        << criticals.messages.size() << " criticals, first " << criticals.messages.front();
}

// Dialogs whose boxes of one caption are the real ones; every other box is answered from the
// script.
class RealBoxesOf : public ScriptedDialogs {
  public:
    explicit RealBoxesOf(wxString caption) : caption_(std::move(caption)) {}
    int message_box(const wxString& message, const wxString& caption, long style,
                    wxWindow* parent) override {
        if (caption != caption_)
            return ScriptedDialogs::message_box(message, caption, style, parent);
        messages.push_back({message, caption, style});
        return shared_ui::Dialogs::message_box(message, caption, style, parent);
    }
    int list_box(const wxString& lead, const wxString& list, const wxString& closing,
                 const wxString& caption, long style, wxWindow* parent) override {
        if (caption != caption_)
            return ScriptedDialogs::list_box(lead, list, closing, caption, style, parent);
        return shared_ui::Dialogs::list_box(lead, list, closing, caption, style, parent);
    }

  private:
    wxString caption_;
};

// "Download log" of a module whose service answers ERROR with a long message: its box, a line
// too wide for the toolkit's box, is the scrolling list box, shown with no toolkit assertion
// (any fails the test), though its style names no icon.
TEST_F(ToolkitCriticalsTest, ALongAnswerToDownloadLogShowsItsBoxWithoutAnAssertion) {
    auto real = std::make_unique<RealBoxesOf>("Completed");
    dialogs = real.get();
    shared_ui::set_dialogs(std::move(real));
    auto& kinds = shared_ui::require_window<wxComboBox>(&new_box_pane(), consts::MAIN_NEW_TYPE);
    kinds.SetSelection(0);
    press("Add");
    ASSERT_EQ(page_names().size(), 1u);
    const std::string reason(250, 'r');
    fake.set_status("download_log", {"ERROR", reason}, 1);
    shared->alive = true;

    wxString shown_name, shown_list;
    ModalBox box(
        [&](wxDialog& dialog) {
            shown_name = dialog.GetName();
            if (auto* list = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("list")))
                shown_list = list->GetValue();
        },
        ModalBox::press(wxID_OK));
    press("Download log");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!box.seen() && !box.timed_out() && std::chrono::steady_clock::now() < deadline) {
        pump_events(1);
        wxMilliSleep(10);
    }
    ASSERT_TRUE(box.seen()) << "no box was shown";
    EXPECT_EQ(shown_name, shared_ui::ListMessageDialog::NAME);
    EXPECT_EQ(from_wx(shown_list), "System responded with status ERROR: " + reason);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].style & wxICON_MASK, 0) << "the style names an icon";
}

}  // namespace
