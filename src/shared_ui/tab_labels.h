#pragma once
// A tab's label in a book control (the modules notebook, lane notebooks), set and read in this
// one place. The label is kept as the page window's label, which is what every reader gets; the
// tab shows it as it is.
//
// GTK does not treat tab texts alike: InsertPage takes its text for a mnemonic text (a single
// "&" is dropped, "&&" shows as "&"), SetPageText shows its text as it is, and GetPageText
// returns what the tab shows. So a text handed to the toolkit is never the label's source.
#include <wx/bookctrl.h>
#include <wx/string.h>

#include <cstddef>
#include <optional>

namespace shared_ui::tab_labels {

// Labels `page` and inserts it at `index` with a tab showing `label`. False when the book
// refuses the page (then the page is labelled but not in the book).
bool insert_page(wxBookCtrlBase& book, std::size_t index, wxWindow& page, const wxString& label,
                 bool select, int image);
// The same at the end of the book.
bool add_page(wxBookCtrlBase& book, wxWindow& page, const wxString& label, bool select, int image);

// Gives `page` a new label, and its tab, when it has one in `book`, the same text.
void set_label(wxBookCtrlBase& book, wxWindow& page, const wxString& label);

// The label of the tab at `index`; empty for an index beyond the book.
wxString label(const wxBookCtrlBase& book, std::size_t index);

// The index of the first tab labelled `label`, or nothing.
std::optional<std::size_t> find_label(const wxBookCtrlBase& book, const wxString& label);

}  // namespace shared_ui::tab_labels
