#pragma once
// A developer's view of the live window tree, opened by a debug start: every window under the
// top-level windows with its class, window name, label, rectangle and whether it is shown and
// enabled.
#include <wx/frame.h>
#include <wx/weakref.h>

#include <string>

class wxTreeCtrl;
class wxTreeItemId;

namespace ovu {

class InspectionFrame : public wxFrame {
  public:
    // Follows `target`: closes itself when the target window is destroyed.
    explicit InspectionFrame(wxWindow* target);

    // Reads the window tree again.
    void refresh();

    // The one-line description of a window in the tree.
    static std::string describe(wxWindow* window);

  private:
    void add_children(wxWindow* window, const wxTreeItemId& item);

    wxWeakRef<wxWindow> target_;
    wxTreeCtrl* tree_ = nullptr;
};

}  // namespace ovu
