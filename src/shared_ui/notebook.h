#pragma once
// The notebook every page book of the program is made of (the main window's tabs, the modules
// notebook, the lane notebooks).
//
// GTK tells assistive tools (screen readers) that a page left a notebook only after the page has
// gone. A tool then reads the removed page's name and states, and GTK answers by looking the
// page's tab up in the notebook that no longer holds it: one "gtk_notebook_get_tab_label:
// assertion 'list != NULL' failed" per page removed, in ordinary use wherever such a tool runs.
// GTK asks for no tab while a notebook shows no tabs, so pages leave this notebook with its tabs
// hidden for that moment; no paint happens in between, so the user sees nothing of it.
#include <wx/notebook.h>

#include <cstddef>

namespace shared_ui {

class Notebook : public wxNotebook {
  public:
    using wxNotebook::wxNotebook;
    // The base class removes the pages; the tabs are hidden for good first.
    ~Notebook() override;
    Notebook(const Notebook&) = delete;
    Notebook& operator=(const Notebook&) = delete;

    bool DeleteAllPages() override;

  protected:
    wxWindow* DoRemovePage(std::size_t page) override;

  private:
    // Hides the tabs while it lives; nested ones (each page of DeleteAllPages) leave it to the
    // outermost.
    class TabsHidden {
      public:
        explicit TabsHidden(Notebook& book);
        ~TabsHidden();
        TabsHidden(const TabsHidden&) = delete;
        TabsHidden& operator=(const TabsHidden&) = delete;

      private:
        Notebook& book_;
        bool restore_ = false;
    };

    int hidden_ = 0;
};

}  // namespace shared_ui
