/*
 * Shows the program's live windows as a tree of text lines. The constructor builds the tree
 * control and the Refresh button, ties the frame's life to the target's and fills the tree once.
 * Each refresh() then starts again from wxTopLevelWindows, with add_children() going down the
 * levels and describe() giving each item its text. Items hold no window pointers, so the tree is a
 * snapshot and an item may outlast its window until the next refresh.
 */
#include "ovu/window_tree_frame.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "shared_ui/strings.h"

namespace ovu {

using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char FRAME_NAME[] = "inspection_tool";
constexpr char TREE_NAME[] = "inspection_tree";

}  // namespace

InspectionFrame::InspectionFrame(wxWindow* target)
    : wxFrame(nullptr, wxID_ANY, "Window tree", wxDefaultPosition, wxSize(700, 600),
              wxDEFAULT_FRAME_STYLE, FRAME_NAME),
      target_(target) {
    // The hidden root lets several top-level windows stand side by side as the outermost visible
    // items.
    tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT, wxDefaultValidator, TREE_NAME);
    auto* refresh_button = new wxButton(this, wxID_REFRESH, "Refresh");
    refresh_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { refresh(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(refresh_button, 0, wxALL, 5);
    sizer->Add(tree_, 1, wxEXPAND);
    SetSizer(sizer);
    if (target != nullptr) {
        // A tool left open would otherwise keep the program running after the main window.
        // The tool may have been closed first, so the handler holds it by weak reference.
        target->Bind(wxEVT_DESTROY, [self = wxWeakRef<InspectionFrame>(this),
                                     target](wxWindowDestroyEvent& event) {
            // Destroy events propagate up from child windows, so without the comparison the first
            // child of the target to go would close the tool.
            if (event.GetEventObject() == target && self) self->Destroy();
            event.Skip();
        });
    }
    refresh();
}

std::string InspectionFrame::describe(wxWindow* window) {
    // A child's position is relative to its parent, a top-level window's is in screen coordinates.
    const wxRect r = window->GetRect();
    std::string text =
        from_wx(window->GetClassInfo()->GetClassName()) + " \"" + from_wx(window->GetName()) + "\"";
    const wxString label = window->GetLabel();
    if (!label.empty()) text += " label \"" + from_wx(label.Left(40)) + "\"";
    text += " (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
            std::to_string(r.width) + " x " + std::to_string(r.height) + ")";
    text += window->IsShown() ? " shown" : " hidden";
    text += window->IsEnabled() ? ", enabled" : ", disabled";
    return text;
}

void InspectionFrame::refresh() {
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot("windows");
    for (wxWindow* top : wxTopLevelWindows) {
        if (top == this) continue;
        const wxTreeItemId item = tree_->AppendItem(root, to_wx(describe(top)));
        add_children(top, item);
    }
}

void InspectionFrame::add_children(wxWindow* window, const wxTreeItemId& item) {
    for (wxWindow* child : window->GetChildren()) {
        const wxTreeItemId child_item = tree_->AppendItem(item, to_wx(describe(child)));
        // The recursion ends at a window without children.
        add_children(child, child_item);
    }
}

}  // namespace ovu
