#pragma once
// The one place where a text from a file, the service or the user is made ready for a control
// whose label GTK takes for a mnemonic text (static texts and boxes, buttons, check boxes): a
// single "&" would be dropped and "&&" shown as "&". Tab labels have their own place
// (tab_labels), as a notebook treats its texts differently.
#include <wx/control.h>
#include <wx/string.h>

namespace shared_ui {

// The label that shows `text` as it is: every "&" doubled.
inline wxString as_typed(const wxString& text) { return wxControl::EscapeMnemonics(text); }

}  // namespace shared_ui
