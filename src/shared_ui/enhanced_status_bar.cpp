#include "shared_ui/enhanced_status_bar.h"

#include <algorithm>
#include <stdexcept>

#include "helpers/status_bar_layout.h"

namespace shared_ui::enhanced_status_bar {

namespace layout = helpers::status_bar_layout;

EnhancedStatusBar::EnhancedStatusBar(wxWindow* parent, wxWindowID id, long style,
                                     const wxString& name)
    : wxStatusBar(parent, id, style, name) {
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { OnSize(event); });
    // Pending calls die with the bar, so a bar destroyed first is never reached.
    CallAfter([this] { OnSize(); });
}

void EnhancedStatusBar::OnSize(wxSizeEvent& event) {
    if (layout_pass()) event.Skip();
}

void EnhancedStatusBar::OnSize() { layout_pass(); }

bool EnhancedStatusBar::layout_pass() {
    for (const auto& [field, item] : _items) {
        wxWindow* widget = item.widget.get();
        if (widget == nullptr) continue;
        if (field < 0 || field >= GetFieldsCount()) return false;
        const wxSize size = widget->GetSize();
        wxRect rect;
        if (!GetFieldRect(field, rect)) return false;
        const auto placement =
            layout::place(item.horizontalalignment, item.verticalalignment, size.x, size.y,
                          {rect.x, rect.y, rect.width, rect.height});
        if (!placement) continue;
        if (placement->size) {
            // A field narrower than its margins gives a negative size, which the toolkit refuses
            // (and -1 would mean "keep the old width"): such a widget shrinks to nothing.
            widget->SetSize(std::max(0, placement->size->first),
                            std::max(0, placement->size->second));
        }
        // -1 is a real coordinate here (one pixel left of the field), not "keep the old one".
        widget->Move(placement->x, placement->y, wxSIZE_ALLOW_MINUS_ONE);
    }
    return true;
}

void EnhancedStatusBar::AddWidget(wxWindow* widget, int horizontalalignment, int verticalalignment,
                                  int pos) {
    if (pos == -1) pos = _curPos++;
    if (GetFieldsCount() <= pos) {
        throw std::runtime_error("\nERROR: EnhancedStatusBar has a max of " +
                                 std::to_string(GetFieldsCount()) +
                                 " items, you tried to set item #" + std::to_string(pos));
    }
    if (!layout::is_horizontal_alignment(horizontalalignment)) {
        throw std::runtime_error(
            "\nERROR: Parameter \"horizontalalignment\" Should Be One Of "
            "\"ESB_ALIGN_CENTER_HORIZONTAL\", \"ESB_ALIGN_LEFT\", \"ESB_ALIGN_RIGHT\""
            "\"ESB_EXACT_FIT\"");
    }
    if (!layout::is_vertical_alignment(verticalalignment)) {
        throw std::runtime_error(
            "\nERROR: Parameter \"verticalalignment\" Should Be One Of "
            "\"ESB_ALIGN_CENTER_VERTICAL\", \"ESB_ALIGN_TOP\", \"ESB_ALIGN_BOTTOM\""
            "\"ESB_EXACT_FIT\"");
    }
    // Negative field numbers would never have a rectangle; they are refused like too large ones.
    if (pos < 0) {
        throw std::runtime_error("\nERROR: EnhancedStatusBar has no item #" + std::to_string(pos));
    }
    const EnhancedStatusBarItem item(widget, pos, horizontalalignment, verticalalignment);
    auto it = std::find_if(_items.begin(), _items.end(),
                           [pos](const auto& entry) { return entry.first == pos; });
    if (it == _items.end()) {
        _items.emplace_back(pos, item);
    } else {
        wxWindow* old = it->second.widget.get();
        if (old != nullptr && old != widget) {
            RemoveChild(old);
            old->Destroy();
        }
        it->second = item;
    }
    CallAfter([this] { OnSize(); });
}

}  // namespace shared_ui::enhanced_status_bar
