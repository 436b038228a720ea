/*
 * Keeps the living placements as a chain linked through outer_, so that the next page window
 * created on a book lands in it at once. The constructor makes itself the innermost placement and
 * the destructor restores the one before, so placements must end in reverse order of their making.
 * place() hands a window to the innermost one, which accepts a single window at a time.
 */
#include "modules/page_placement.h"

#include <wx/window.h>

#include "shared_ui/tab_labels.h"

namespace modules::base {

namespace {

// The innermost placement alive; the GUI thread alone makes windows.
PagePlacement* current = nullptr;

}  // namespace

PagePlacement::PagePlacement(wxBookCtrlBase& book, std::size_t index, const wxString& label,
                             int image)
    : book_(book), index_(index), label_(label), image_(image), outer_(current) {
    current = this;
}

PagePlacement::~PagePlacement() {
    current = outer_;
    if (placed_ != nullptr) placed_->Unbind(wxEVT_DESTROY, &PagePlacement::on_destroy, this);
}

void PagePlacement::place(wxWindow& window, wxWindow* parent) {
    if (current == nullptr || current->placed_ != nullptr || parent != &current->book_) return;
    current->insert(window);
}

void PagePlacement::insert(wxWindow& window) {
    if (!shared_ui::tab_labels::insert_page(book_, index_, window, label_, false, image_)) return;
    placed_ = &window;
    window.Bind(wxEVT_DESTROY, &PagePlacement::on_destroy, this);
}

void PagePlacement::on_destroy(wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != placed_) return;  // a child's destruction
    const int index = book_.FindPage(placed_);
    // RemovePage only detaches the page; DeletePage would destroy a window already being
    // destroyed.
    if (index != wxNOT_FOUND) book_.RemovePage(static_cast<std::size_t>(index));
    placed_ = nullptr;
}

}  // namespace modules::base
