#include "shared_ui/tab_labels.h"

#include <wx/window.h>

namespace shared_ui::tab_labels {

namespace {

// The text InsertPage shows as `label`: every "&" doubled, so none is taken for a mnemonic.
wxString mnemonic_free(const wxString& label) {
    wxString text = label;
    text.Replace("&", "&&");
    return text;
}

// Makes the tab at `index` show `label` where inserting it did not (a text the toolkit's
// mnemonic rules change in other ways, such as one with a tab character).
void show_as_is(wxBookCtrlBase& book, std::size_t index, const wxString& label) {
    if (book.GetPageText(index) != label) book.SetPageText(index, label);
}

}  // namespace

bool insert_page(wxBookCtrlBase& book, std::size_t index, wxWindow& page, const wxString& label,
                 bool select, int image) {
    page.SetLabel(label);
    if (!book.InsertPage(index, &page, mnemonic_free(label), select, image)) return false;
    show_as_is(book, index, label);
    return true;
}

bool add_page(wxBookCtrlBase& book, wxWindow& page, const wxString& label, bool select, int image) {
    return insert_page(book, book.GetPageCount(), page, label, select, image);
}

void set_label(wxBookCtrlBase& book, wxWindow& page, const wxString& label) {
    page.SetLabel(label);
    const int index = book.FindPage(&page);
    if (index != wxNOT_FOUND) show_as_is(book, static_cast<std::size_t>(index), label);
}

wxString label(const wxBookCtrlBase& book, std::size_t index) {
    if (index >= book.GetPageCount()) return {};
    const wxWindow* page = book.GetPage(index);
    return page != nullptr ? page->GetLabel() : wxString();
}

std::optional<std::size_t> find_label(const wxBookCtrlBase& book, const wxString& label) {
    for (std::size_t i = 0; i < book.GetPageCount(); ++i)
        if (tab_labels::label(book, i) == label) return i;
    return std::nullopt;
}

}  // namespace shared_ui::tab_labels
