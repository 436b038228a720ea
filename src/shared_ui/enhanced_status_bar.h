#pragma once
// A status bar that hosts widgets in its fields and keeps each one placed in its field by a
// horizontal and a vertical alignment rule whenever the bar changes size.
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <utility>
#include <vector>

#include "helpers/status_bar_layout.h"

namespace shared_ui::enhanced_status_bar {

using helpers::status_bar_layout::ESB_ALIGN_BOTTOM;
using helpers::status_bar_layout::ESB_ALIGN_CENTER_HORIZONTAL;
using helpers::status_bar_layout::ESB_ALIGN_CENTER_VERTICAL;
using helpers::status_bar_layout::ESB_ALIGN_LEFT;
using helpers::status_bar_layout::ESB_ALIGN_RIGHT;
using helpers::status_bar_layout::ESB_ALIGN_TOP;
using helpers::status_bar_layout::ESB_EXACT_FIT;

// One hosted widget. The widget is a child of the bar and owned by the window tree; the record
// only watches it, so a widget destroyed elsewhere is never touched again.
struct EnhancedStatusBarItem {
    EnhancedStatusBarItem(wxWindow* widget, int pos,
                          int horizontalalignment = ESB_ALIGN_CENTER_HORIZONTAL,
                          int verticalalignment = ESB_ALIGN_CENTER_VERTICAL)
        : widget(widget),
          pos(pos),
          horizontalalignment(horizontalalignment),
          verticalalignment(verticalalignment) {}

    wxWeakRef<wxWindow> widget;
    int pos;
    int horizontalalignment;
    int verticalalignment;
};

class EnhancedStatusBar : public wxStatusBar {
  public:
    explicit EnhancedStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY, long style = 0,
                               const wxString& name = "EnhancedStatusBar");

    // One layout pass over all hosted widgets; the event, when given, is passed on afterwards.
    void OnSize(wxSizeEvent& event);
    void OnSize();

    // Hosts `widget` (already a child of the bar) in field `pos`; -1 takes the next field of
    // the automatic counter. A widget already in that field is destroyed, unless it is this
    // one. Throws std::runtime_error for a field beyond the field count or an alignment that
    // does not belong to its direction. The layout pass is queued, not run here.
    void AddWidget(wxWindow* widget, int horizontalalignment = ESB_ALIGN_CENTER_HORIZONTAL,
                   int verticalalignment = ESB_ALIGN_CENTER_VERTICAL, int pos = -1);

    // The hosted widgets by field, in the order fields first received one.
    const std::vector<std::pair<int, EnhancedStatusBarItem>>& items() const { return _items; }

  private:
    // Returns false when the pass had to stop (a field no longer exists).
    bool layout_pass();

    std::vector<std::pair<int, EnhancedStatusBarItem>> _items;
    int _curPos = 0;
};

}  // namespace shared_ui::enhanced_status_bar
