#pragma once
// Name-only window lookup. wxWidgets' own FindWindowByName falls back to matching labels, so a
// module labelled "Add" would find the Add button; this walk compares window names only.
#include <wx/window.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "shared_ui/strings.h"

namespace shared_ui {

// First window named `name` in `scope` (scope itself included), depth first; nullptr if none.
wxWindow* find_window_by_name(wxWindow* scope, std::string_view name);

// First window labelled `label` in `scope` (scope itself included), depth first; names are never
// compared. For the few windows found by their label, such as the "Make custom" button.
wxWindow* find_window_by_label(wxWindow* scope, std::string_view label);

// Every top-level window is searched in turn; nullptr if none has that name.
wxWindow* find_top_level_by_name(std::string_view name);

class WindowNotFound : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The window named `name` in `scope`, of type T; throws WindowNotFound when it is missing or of
// another kind.
template <class T>
T& require_window(wxWindow* scope, std::string_view name) {
    wxWindow* found = find_window_by_name(scope, name);
    T* typed = dynamic_cast<T*>(found);
    if (typed == nullptr) {
        throw WindowNotFound(found == nullptr
                                 ? "The window \"" + std::string(name) + "\" does not exist."
                                 : "The window \"" + std::string(name) +
                                       "\" is not of the expected kind.");
    }
    return *typed;
}

// The window named `name` in `scope`, of type T, or nullptr.
template <class T>
T* find_typed(wxWindow* scope, std::string_view name) {
    return dynamic_cast<T*>(find_window_by_name(scope, name));
}

}  // namespace shared_ui
