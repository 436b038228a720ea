#pragma once
// Helpers for GUI tests: pumping events and scripted dialogs.
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shared_ui/dialogs.h"

namespace ovu_test {

// Runs pending events and idle handlers (CallAfter closures included).
inline void pump_events(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// A real double click, through the display, in the middle of the tab at `index` of a shown book
// control; then events are pumped until `done` (at most about ten seconds). False when no point
// of the book lies on that tab.
inline bool double_click_tab(wxBookCtrlBase& book, int index, const std::function<bool()>& done) {
    const wxSize size = book.GetSize();
    const auto on_tab = [&](int x, int y) { return book.HitTest(wxPoint(x, y)) == index; };
    int left = -1, right = -1, row = -1;
    for (int y = 1; y < size.y && row < 0; y += 2) {
        for (int x = 1; x < size.x; ++x) {
            if (on_tab(x, y)) {
                if (left < 0) left = x;
                right = x;
            } else if (left >= 0) {
                break;
            }
        }
        if (left >= 0) row = y;
    }
    if (row < 0) return false;
    const int x = (left + right) / 2;
    int bottom = row;
    while (bottom + 1 < size.y && on_tab(x, bottom + 1)) ++bottom;
    wxUIActionSimulator sim;
    sim.MouseMove(book.ClientToScreen(wxPoint(x, (row + bottom) / 2)));
    pump_events(10);
    sim.MouseDblClick();
    for (int i = 0; i < 1000 && !done(); ++i) {
        wxMilliSleep(10);
        pump_events(1);
    }
    pump_events();
    return true;
}

// Dialogs that answer from a script and record what was asked.
class ScriptedDialogs : public shared_ui::Dialogs {
public:
    struct Message {
        wxString message, caption;
        long style;
    };
    std::vector<Message> messages;           // every message box shown
    std::deque<int> answers;                 // answers to message boxes; default wxOK/wxYES
    std::deque<wxString> texts;              // answers to text entry; empty deque: cancel
    // An answer to a text entry that keeps the text the entry offered (OK without typing).
    inline static const wxString AS_OFFERED = "\x1b(as offered)";
    std::vector<wxString> offered;           // the text every text entry started with
    // Operate a modal dialog (type, pick, press buttons) and return the button that ends it;
    // empty deque: cancel.
    std::deque<std::function<int(wxDialog&)>> modal_actions;
    std::vector<wxString> modal_titles;  // title of every modal dialog shown
    std::deque<wxString> files;              // answers to file/folder choosers; empty: cancel
    std::vector<wxString> launched;          // launch_default calls
    std::vector<std::vector<std::string>> started;  // launch_detached calls

    int message_box(const wxString& message, const wxString& caption, long style,
                    wxWindow*) override {
        messages.push_back({message, caption, style});
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        return (style & wxYES_NO) ? wxYES : wxOK;
    }
    // Recorded and answered as one message box of the three parts.
    int list_box(const wxString& lead, const wxString& list, const wxString& closing,
                 const wxString& caption, long style, wxWindow* parent) override {
        return message_box(shared_ui::list_box_text(lead, list, closing), caption, style, parent);
    }
    int show_modal(wxDialog& dialog) override {
        modal_titles.push_back(dialog.GetTitle());
        if (modal_actions.empty()) return wxID_CANCEL;
        auto action = std::move(modal_actions.front());
        modal_actions.pop_front();
        return action(dialog);
    }
    bool get_text(const wxString&, const wxString&, const wxString& initial, wxWindow*,
                  wxString& result) override {
        offered.push_back(initial);
        if (texts.empty()) return false;
        result = texts.front() == AS_OFFERED ? initial : texts.front();
        texts.pop_front();
        return true;
    }
    wxString file_selector(const wxString&, const wxString&, const wxString&, const wxString&,
                           long, wxWindow*) override {
        return next_file();
    }
    wxString dir_selector(const wxString&, const wxString&, wxWindow*) override {
        return next_file();
    }
    bool launch_default(const wxString& file_or_url) override {
        launched.push_back(file_or_url);
        return true;
    }
    bool launch_detached(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return true;
    }

private:
    wxString next_file() {
        if (files.empty()) return {};
        wxString f = files.front();
        files.pop_front();
        return f;
    }
};

}  // namespace ovu_test
