#pragma once
// A message box whose body holds a list of any length. The toolkit's message box grows with its
// text until its buttons leave the screen; this one keeps its size within a 1024x768 screen (and
// within the display it is shown on): the lead and the closing sentences stay in view, the list
// scrolls inside the box, and a line longer than the box wraps inside the list. Like the
// toolkit's box it answers wxNO to Escape when it asks Yes or No without Cancel, and an
// assistive tool meets it as an alert.
#include <wx/dialog.h>
#include <wx/string.h>

class wxStaticText;
class wxTextCtrl;

namespace shared_ui {

class ListMessageDialog : public wxDialog {
  public:
    // The window name, for tests and lookups.
    static constexpr char NAME[] = "list_message";
    // The largest size of the box, decorations left aside: room for a window frame and a panel
    // on a 1024x768 screen.
    static constexpr int MAX_WIDTH = 720;
    static constexpr int MAX_HEIGHT = 560;

    // `lead`, then the `list` (lines separated by "\n"; none: no list), then `closing`. `style`
    // as for wxMessageBox: wxOK, wxCANCEL, wxYES_NO, wxNO_DEFAULT, wxCANCEL_DEFAULT and an
    // icon flag or none; the icon is the one the toolkit's box would show.
    ListMessageDialog(wxWindow* parent, const wxString& lead, const wxString& list,
                      const wxString& closing, const wxString& caption, long style);

    // The answer as wxMessageBox gives it: wxOK, wxYES, wxNO or wxCANCEL.
    int answer_of(int button_id) const;

    wxStaticText* lead() const { return lead_; }
    wxTextCtrl* list() const { return list_; }  // nullptr without a list

  private:
    long style_;
    wxStaticText* lead_ = nullptr;
    wxTextCtrl* list_ = nullptr;
};

}  // namespace shared_ui
