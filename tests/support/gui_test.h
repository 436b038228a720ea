#pragma once
// Helpers for GUI tests: pumping events and scripted dialogs.
#include <wx/app.h>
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
    int show_modal(wxDialog& dialog) override {
        modal_titles.push_back(dialog.GetTitle());
        if (modal_actions.empty()) return wxID_CANCEL;
        auto action = std::move(modal_actions.front());
        modal_actions.pop_front();
        return action(dialog);
    }
    bool get_text(const wxString&, const wxString&, const wxString&, wxWindow*,
                  wxString& result) override {
        if (texts.empty()) return false;
        result = texts.front();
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
