/*
 * A counted guard hides the GTK tabs until the base class has removed the pages; nested guards
 * only change the count.
 */
#include "shared_ui/notebook.h"

#include <gtk/gtk.h>

namespace shared_ui {

namespace {

GtkNotebook* gtk_book(wxNotebook& book) {
    GtkWidget* widget = book.GetHandle();
    return widget != nullptr && GTK_IS_NOTEBOOK(widget) ? GTK_NOTEBOOK(widget) : nullptr;
}

}  // namespace

Notebook::TabsHidden::TabsHidden(Notebook& book) : book_(book) {
    if (book_.hidden_++ > 0) return;
    GtkNotebook* gtk = gtk_book(book_);
    // Tabs that were already hidden leave restore_ false, so the destructor keeps them hidden.
    if (gtk == nullptr || !gtk_notebook_get_show_tabs(gtk)) return;
    gtk_notebook_set_show_tabs(gtk, FALSE);
    restore_ = true;
}

Notebook::TabsHidden::~TabsHidden() {
    --book_.hidden_;
    if (!restore_) return;
    if (GtkNotebook* gtk = gtk_book(book_)) gtk_notebook_set_show_tabs(gtk, TRUE);
}

Notebook::~Notebook() {
    // The base destructor can no longer reach the overrides here, so no guard would hide the tabs.
    if (GtkNotebook* gtk = gtk_book(*this)) gtk_notebook_set_show_tabs(gtk, FALSE);
}

bool Notebook::DeleteAllPages() {
    const TabsHidden hidden(*this);
    return wxNotebook::DeleteAllPages();
}

wxWindow* Notebook::DoRemovePage(std::size_t page) {
    const TabsHidden hidden(*this);
    return wxNotebook::DoRemovePage(page);
}

}  // namespace shared_ui
