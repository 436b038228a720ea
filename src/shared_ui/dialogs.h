#pragma once
// Every modal question, message box, file chooser and program launch goes through this one
// interface, so tests can answer them without a modal window ever blocking.
#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

namespace shared_ui {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // wxMessageBox semantics: returns wxOK, wxYES, wxNO or wxCANCEL.
    virtual int message_box(const wxString& message, const wxString& caption, long style,
                            wxWindow* parent);
    // A message box whose body holds a list that may be long (ListMessageDialog): `lead` and
    // `closing` stay in view, the `list` lines (separated by "\n") scroll inside a box that
    // fits the screen. message_box semantics for `style` and the answer. Its text as one
    // message is list_box_text of the three.
    virtual int list_box(const wxString& lead, const wxString& list, const wxString& closing,
                         const wxString& caption, long style, wxWindow* parent);
    // Shows a dialog built by the caller modally; returns the id of the button that ended it.
    virtual int show_modal(wxDialog& dialog);
    // Text entry; returns false when the user cancels.
    virtual bool get_text(const wxString& message, const wxString& caption,
                          const wxString& default_value, wxWindow* parent, wxString& result);
    // File chooser (wxFileSelector semantics); empty when cancelled.
    virtual wxString file_selector(const wxString& message, const wxString& default_dir,
                                   const wxString& default_file, const wxString& wildcard,
                                   long flags, wxWindow* parent);
    // Folder chooser; empty when cancelled.
    virtual wxString dir_selector(const wxString& message, const wxString& default_dir,
                                  wxWindow* parent);
    // Opens a file or URL with its default program, without waiting for it.
    virtual bool launch_default(const wxString& file_or_url);
    // Starts a program detached, by argument vector (no shell), without waiting for it; it
    // outlives this process. True once it runs; a program that cannot be started throws
    // helpers::spawn::SpawnError with the reason (a replacement may answer false instead).
    virtual bool launch_detached(const std::vector<std::string>& argv);
};

// How a message box shows `message`: whole, as the toolkit's box does, when it fits a small
// screen; otherwise (`split`) as a list box whose lead and closing are the message's first and
// last paragraphs, when they are short (a question stays in view), and whose list is the rest,
// so the buttons stay on the screen whatever the text. A text that runs its list on from its
// first line keeps in view that line when it introduces the list (ends with ':'), and after a
// list of reasons ("<what>: <why>") a last line that is no reason.
struct MessageLayout {
    bool split = false;
    wxString lead;
    wxString list;
    wxString closing;
};
MessageLayout message_layout(const wxString& message);

// The lead, the list and the closing of a list box as one text, parted by blank lines (an empty
// part and its blank line left out): what a log line or a plain message box holds.
wxString list_box_text(const wxString& lead, const wxString& list, const wxString& closing);

// The dialogs in force; the real ones unless a test set others.
Dialogs& dialogs();
// Replaces the dialogs in force (tests); nullptr restores the real ones.
void set_dialogs(std::unique_ptr<Dialogs> replacement);

}  // namespace shared_ui
