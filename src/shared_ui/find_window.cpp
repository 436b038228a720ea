/*
 * Searches the window tree recursively: each window is compared before its children, and the first
 * match ends the walk, so among equal names the earlier branch wins.
 */
#include "shared_ui/find_window.h"

#include <wx/toplevel.h>

namespace shared_ui {

wxWindow* find_window_by_name(wxWindow* scope, std::string_view name) {
    // A null scope finds nothing, so require_window reports it as a missing window instead of
    // dereferencing it.
    if (scope == nullptr) return nullptr;
    const wxString wanted = to_wx(name);
    if (scope->GetName() == wanted) return scope;
    for (wxWindow* child : scope->GetChildren()) {
        if (wxWindow* found = find_window_by_name(child, name)) return found;
    }
    return nullptr;
}

wxWindow* find_window_by_label(wxWindow* scope, std::string_view label) {
    if (scope == nullptr) return nullptr;
    if (scope->GetLabel() == to_wx(label)) return scope;
    for (wxWindow* child : scope->GetChildren()) {
        if (wxWindow* found = find_window_by_label(child, label)) return found;
    }
    return nullptr;
}

wxWindow* find_top_level_by_name(std::string_view name) {
    for (wxWindow* top : wxTopLevelWindows) {
        if (wxWindow* found = find_window_by_name(top, name)) return found;
    }
    return nullptr;
}

}  // namespace shared_ui
