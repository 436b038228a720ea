#pragma once
// Puts a page window into its book control the moment the window exists, before its controls
// are made.
//
// GTK works out the style of every control as it is made, and again, control by control, when
// a finished page is moved into a book (the move re-parents the whole tree). With hundreds of
// pages that second pass cost about a tenth of loading a configuration. While a PagePlacement
// lives, the first page window created (Base::create_window) with `book` as its parent is
// inserted at `index` with its label and image, unselected; what the page then makes is styled
// once, in place.
#include <wx/bookctrl.h>
#include <wx/string.h>

#include <cstddef>

class wxWindowDestroyEvent;

namespace modules::base {

class PagePlacement {
  public:
    PagePlacement(wxBookCtrlBase& book, std::size_t index, const wxString& label, int image);
    ~PagePlacement();
    PagePlacement(const PagePlacement&) = delete;
    PagePlacement& operator=(const PagePlacement&) = delete;

    // The window placed so far, or nullptr (none made on the book yet, or it is gone again).
    wxWindow* placed() const { return placed_; }

    // Called by every page window right after it is created on `parent`.
    static void place(wxWindow& window, wxWindow* parent);

  private:
    void insert(wxWindow& window);
    // A page whose construction failed dies before the caller sees it: it leaves the book
    // first, so the book never keeps a page that no longer exists.
    void on_destroy(wxWindowDestroyEvent& event);

    wxBookCtrlBase& book_;
    std::size_t index_;
    wxString label_;
    int image_;
    wxWindow* placed_ = nullptr;
    PagePlacement* outer_;  // the placement this one hides while it lives
};

}  // namespace modules::base
